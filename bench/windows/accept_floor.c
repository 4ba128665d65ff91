// The least a Windows loopback server can do under a burst of idle
// connections: one blocking accept after another; a connection whose request
// has already come is answered and closed, any other is kept, at most 64,
// the oldest closed for a newcomer. Under Wine its slowest page answer is the
// floor that bench/windows_server.sh puts beside quorel-lpr.exe's.
// Prints its address, then serves until it is killed.
#include <winsock2.h>
#include <stdio.h>
#include <string.h>

#define KEPT_AT_MOST 64

int main(void) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 1;
  SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in address;
  memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, (struct sockaddr *)&address, sizeof address) != 0 || listen(listener, SOMAXCONN) != 0) return 1;
  int size = sizeof address;
  getsockname(listener, (struct sockaddr *)&address, &size);
  printf("http://127.0.0.1:%d/\n", ntohs(address.sin_port));
  fflush(stdout);
  SOCKET kept[KEPT_AT_MOST];
  int keptCount = 0, oldest = 0;
  for (;;) {
    SOCKET client = accept(listener, NULL, NULL);
    if (client == INVALID_SOCKET) continue;
    u_long waiting = 0;
    ioctlsocket(client, FIONREAD, &waiting);
    if (waiting > 0) {
      char request[4096];
      recv(client, request, sizeof request, 0);
      const char *answer = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\n</html>";
      send(client, answer, (int)strlen(answer), 0);
      shutdown(client, SD_SEND);
      closesocket(client);
    } else if (keptCount < KEPT_AT_MOST) {
      kept[keptCount++] = client;
    } else {
      closesocket(kept[oldest]);
      kept[oldest] = client;
      oldest = (oldest + 1) % KEPT_AT_MOST;
    }
  }
}
