/* Holds one line of plain text, without directives or conditions. */
ok
