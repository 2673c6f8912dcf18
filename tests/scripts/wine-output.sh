# Sourced by the script-case runners: reads what a Windows program run under wine wrote.
#
# windows_output FILE prints FILE with its "\r\n" line ends as "\n" (the program writes in
# text mode) and without wine's own client diagnostics. Wine prints
#   wine client error:<thread>: sendmsg: Socket operation on non-socket
# when a thread is still starting up while its process ends: the new thread hands its
# pipes to the wine server over the process's server socket, which the exit has already
# closed. A two-line Windows program that starts a thread and returns from main shows it
# a few times in every few hundred runs; it is no output of the program under test.
# Under load several of these messages can run together on one line.
windows_output() {
  sed -e 's/\r$//' -e '/^\(wine client error:[0-9a-f]*: \)\+sendmsg: Socket operation on non-socket$/d' "$1"
}

# debugger_records turns wine's lines of debugger records (VEXA_WINE_DEBUGSTR of the wine
# runner) back into the records' texts, its escapes undone and the record's own line end
# dropped; other lines stay as they are.
debugger_records() {
  perl -ne 'if (/^[0-9a-f]+:warn:debugstr:OutputDebugStringA "(.*)"$/) {
      my %c = (n => "\n", r => "\r", t => "\t", q{"} => q{"}, q{\\} => q{\\});
      (my $t = $1) =~ s/\\(x([0-9a-fA-F]{2})|.)/defined $2 ? chr(hex $2) : $c{$1}/ge;
      $t =~ s/\n\z//; print "$t\n";
    } else { print }'
}
