#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A port on 127.0.0.1 where nothing listens: bound for a moment, then let go.
inline int puerto_cerrado()
{
    const int enchufe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in direccion{};
    direccion.sin_family = AF_INET;
    direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(enchufe, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion);
    socklen_t largo = sizeof direccion;
    getsockname(enchufe, reinterpret_cast<sockaddr*>(&direccion), &largo);
    close(enchufe);
    return ntohs(direccion.sin_port);
}
