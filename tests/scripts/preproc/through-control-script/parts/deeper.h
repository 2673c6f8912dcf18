/* Supplies the number that main.h reaches through names.h, two includes down. */
#define LEVELS 3
