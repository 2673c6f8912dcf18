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
