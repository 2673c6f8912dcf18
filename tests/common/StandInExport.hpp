#pragma once
// How the test stand-ins of outside libraries export their entry points: plain C names,
// visible outside the library on every platform.

#ifdef _WIN32
#define STANDIN_EXPORT extern "C" __declspec(dllexport)
#else
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif
