/*
 * Nests 300 conditionals on one name around a single text line, which loads whatever the
 * preprocessor uses to remember open conditions. A is not defined here, so the levels all test the
 * same state: with A undefined on entry all 300 hold and the text is reached, and with A defined
 * the first one already fails and everything inside is skipped. The closing lines are equal in
 * number, so the depth climbs from 0 to 300 at the text and is back at 0 at the end. Adding or
 * removing an opening line needs the same change among the closing ones.
 */
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
#ifndef A
/* This text stands at depth 300, the deepest point, and comes out only when the conditions around
   it all hold. An #endif closes the innermost open condition, so the first one below brings the
   depth to 299 and the 300th brings it to 0. When A is defined on entry, the skipped region still
   has to be counted: the 299 inner openings are not evaluated, but each takes one #endif, and only
   the last #endif ends the skip that the outermost opening began. Ending the skip at the first
   #endif would leave 299 closing lines with nothing to close. */
x
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
#endif
