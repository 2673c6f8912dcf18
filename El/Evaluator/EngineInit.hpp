#pragma once
// Start-up order of the engine's static objects. They come after the support library's
// early group and before every ordinary static object of the program (the command
// libraries of the host), and are destroyed in the reverse order:
//   types    the order of the core types, the error-name table, the type unions, the
//            shared empty arrays;
//   records  the 13 core type records;
//   nil      the shared nil;
//   commands the core command arrays (binary, unary, nular);
//   state    the global namespace "default" (the program-wide GameState, its owner,
//            is made on first use and never destroyed).

#if defined(__GNUC__)
#define ENGINE_INIT_TYPES __attribute__((init_priority(300)))
#define ENGINE_INIT_RECORDS __attribute__((init_priority(310)))
#define ENGINE_INIT_NIL __attribute__((init_priority(320)))
#define ENGINE_INIT_COMMANDS __attribute__((init_priority(330)))
#define ENGINE_INIT_STATE __attribute__((init_priority(340)))
#else
#define ENGINE_INIT_TYPES
#define ENGINE_INIT_RECORDS
#define ENGINE_INIT_NIL
#define ENGINE_INIT_COMMANDS
#define ENGINE_INIT_STATE
#endif
