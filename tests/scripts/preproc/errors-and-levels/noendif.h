/*
 * Leaves its condition on X open, so the file ends inside it whether X is defined or not.
 */
#ifdef X
no end
