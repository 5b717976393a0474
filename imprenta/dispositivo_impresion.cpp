#include "imprenta/cola_impresion.h"

#include "imprenta/fallo_impresion.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// A printer out of paper or switched off takes nothing; the write is given up after this long.
constexpr int espera_dispositivo_ms = 10000;

std::string explicar_errno(int numero)
{
    switch (numero) {
    case EACCES:
    case EPERM:
        return "permiso denegado";
    case ENOENT:
    case ENOTDIR:
        return "no existe (¿está conectada la impresora?)";
    case EISDIR:
        return "es una carpeta, no un dispositivo";
    case ENXIO:
    case ENODEV:
        return "el dispositivo no está conectado";
    case EBUSY:
        return "lo está usando otro programa";
    case EROFS:
        return "está en un disco de solo lectura";
    case ENOSPC:
        return "no queda espacio";
    case EIO:
        return "falló la comunicación (¿está encendida la impresora?)";
    case ETIMEDOUT:
        return "la impresora no recibió los datos en " + std::to_string(espera_dispositivo_ms / 1000) +
               " segundos (¿tiene papel, está encendida?)";
    default:
        return std::strerror(numero);
    }
}

[[noreturn]] void fallar(const std::filesystem::path& dispositivo, int numero)
{
    throw FalloImpresion("no se pudo escribir en " + dispositivo.string() + ": " + explicar_errno(numero),
                         dispositivo.string() + ": " + std::strerror(numero));
}

// Closes the device on every way out, the first failure being the one said.
class Descriptor {
public:
    explicit Descriptor(int numero) : numero_(numero) {}
    ~Descriptor()
    {
        if (numero_ >= 0)
            ::close(numero_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int numero() const { return numero_; }
    int cerrar()
    {
        const int resultado = ::close(numero_);
        numero_ = -1;
        return resultado;
    }

private:
    int numero_;
};

} // namespace

void escribir_en_dispositivo(const std::filesystem::path& dispositivo, std::span<const unsigned char> datos)
{
    // No O_CREAT: a printer unplugged leaves no device file, and one made in its place would swallow every
    // ticket after. Non-blocking, so that a printer that takes nothing is noticed.
    Descriptor archivo(::open(dispositivo.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (archivo.numero() < 0)
        fallar(dispositivo, errno);
    std::size_t escritos = 0;
    while (escritos < datos.size()) {
        const ssize_t ahora = ::write(archivo.numero(), datos.data() + escritos, datos.size() - escritos);
        if (ahora > 0) {
            escritos += static_cast<std::size_t>(ahora);
            continue;
        }
        if (ahora < 0 && errno == EINTR)
            continue;
        if (ahora < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            fallar(dispositivo, errno);
        pollfd espera{archivo.numero(), POLLOUT, 0};
        const int listo = ::poll(&espera, 1, espera_dispositivo_ms);
        if (listo == 0)
            fallar(dispositivo, ETIMEDOUT);
        if (listo < 0 && errno != EINTR)
            fallar(dispositivo, errno);
    }
    if (archivo.cerrar() != 0)
        fallar(dispositivo, errno);
}
