# Three clients of the server script, one after the other on one port: each sends a line,
# reads the answer until the server closes, then closes. The server closes first, so its
# side of each connection waits out its close on the port while it listens again. Says
# "ready" first, once it runs (the server script waits for that line before it listens),
# and writes the answers last.
import socket
import sys
import time

port = int(sys.argv[1])
print("ready", flush=True)
answers = []
for i in (1, 2, 3):
    deadline = time.monotonic() + 60
    while True:
        try:
            client = socket.create_connection(("127.0.0.1", port), timeout=60)
            break
        except OSError:
            if time.monotonic() > deadline:
                print("client %d found no server" % i)
                sys.exit(1)
            time.sleep(0.005)
    client.sendall(b"client %d\n" % i)
    answer = b""
    while True:
        piece = client.recv(4096)
        if not piece:
            break
        answer += piece
    client.close()
    answers.append(answer.decode().strip())
print(", ".join(answers))
