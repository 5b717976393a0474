/*
 * Turns a printer's byte stream back into lines, pictures and cuts, so that a test can check what
 * a ticket would show. `leer_escpos` makes a `Lector` for a single pass: text gathers in `linea_`,
 * a line feed moves it into `tramo_`, and a cut moves `tramo_` into `ticket_`. Styles stay in
 * `linea_` from one line to the next until a command changes them. Unknown or truncated commands
 * throw, with the position reached.
 */
#include "lector_escpos.h"

#include <iconv.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr unsigned char esc = 0x1B;
constexpr unsigned char gs = 0x1D;
constexpr unsigned char salto = 0x0A;

const char* nombre_iconv(PaginaCodigos pagina)
{
    switch (pagina) {
    case PaginaCodigos::pc850:
        return "CP850";
    case PaginaCodigos::pc858:
        return "CP858";
    case PaginaCodigos::wpc1252:
        return "CP1252";
    }
    // Reached only by a value that none of the cases above lists.
    return "";
}

// Good for one reading, since `leer` moves the result out. It keeps a reference to the bytes,
// which must outlive it.
class Lector {
public:
    Lector(const std::vector<unsigned char>& bytes, PaginaCodigos pagina) : bytes_(bytes), pagina_(pagina) {}

    TicketLeido leer()
    {
        // Only a look ahead: the loop below still reads these two bytes as a command.
        ticket_.reiniciado = bytes_.size() >= 2 && bytes_[0] == esc && bytes_[1] == '@';
        bool raster_previo = false;
        while (i_ < bytes_.size()) {
            const unsigned char byte = tomar();
            bool raster = false;
            if (byte == salto) {
                terminar_linea();
            } else if (byte == esc) {
                leer_esc();
            } else if (byte == gs) {
                raster = leer_gs(raster_previo);
            } else if (byte < 0x20 || byte == 0x7F) {
                fallar("control byte inside a line");
            } else {
                linea_.bytes += static_cast<char>(byte);
            }
            // True only straight after a raster command; text, a line feed or another command in
            // between keeps two pictures apart.
            raster_previo = raster;
        }
        if (!linea_.bytes.empty())
            fallar("a line without its line feed at the end");
        ticket_.resto = std::move(tramo_);
        return std::move(ticket_);
    }

private:
    // `i_` is already past the byte just taken, so a stray control byte at index 4 is reported as
    // byte 5.
    [[noreturn]] void fallar(const std::string& que) const
    {
        throw std::runtime_error(que + " at byte " + std::to_string(i_));
    }

    unsigned char tomar()
    {
        if (i_ >= bytes_.size())
            fallar("a truncated command");
        return bytes_[i_++];
    }

    // Two bytes, low one first.
    int leer_numero()
    {
        // Read in its own statement, because C++ does not fix which operand of `|` runs first.
        // Bytes 2C 01 give 44 + 256 = 300.
        const int bajo = tomar();
        return bajo | (tomar() << 8);
    }

    void sin_texto_pendiente() const
    {
        if (!linea_.bytes.empty())
            fallar("a command in the middle of a line");
    }

    void terminar_linea()
    {
        linea_.texto = decodificar_pagina(linea_.bytes, pagina_);
        // Copied, not moved: the next line starts with the same table and styles, and only the
        // bytes are cleared.
        tramo_.lineas.push_back(linea_);
        linea_.bytes.clear();
    }

    void leer_esc()
    {
        const unsigned char comando = tomar();
        switch (comando) {
        case '@':
            linea_ = {};
            break;
        case 't':
            sin_texto_pendiente();
            // Recorded for the test to check; decoding goes by `pagina_`, whatever number was
            // sent.
            linea_.tabla = tomar();
            break;
        case 'E':
            linea_.negrita = tomar() & 1;
            break;
        case 'a':
            // The low two bits make 1 and the digit '1' (49) both mean centred; 0 and 2 both read
            // as not centred.
            linea_.centrada = (tomar() & 3) == 1;
            break;
        default:
            fallar("unknown ESC " + std::to_string(comando));
        }
    }

    bool leer_gs(bool raster_previo)
    {
        const unsigned char comando = tomar();
        if (comando == '!') {
            linea_.doble = tomar() != 0;
        } else if (comando == 'V') {
            sin_texto_pendiente();
            const unsigned char modo = tomar();
            // Modes 65 and 66 carry one more byte, which must be taken here or it would be read as
            // text or a command.
            if (modo == 65 || modo == 66)
                tomar();
            else if (modo > 1 && modo != 48 && modo != 49)
                fallar("unknown cut");
            ticket_.cortados.push_back(std::move(tramo_));
            tramo_ = {};
        } else if (comando == 'v') {
            sin_texto_pendiente();
            leer_raster(raster_previo);
            return true;
        } else {
            fallar("unknown GS " + std::to_string(comando));
        }
        return false;
    }

    void leer_raster(bool raster_previo)
    {
        if (tomar() != '0')
            fallar("unknown GS v");
        tomar(); // density
        const int bytes_fila = leer_numero();
        const int filas = leer_numero();
        QImage banda(bytes_fila * 8, filas, QImage::Format_Mono);
        banda.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        // Filled row by row because QImage pads rows to 4 bytes: a 3-byte row takes up 4.
        for (int y = 0; y < filas; ++y)
            for (int x = 0; x < bytes_fila; ++x)
                banda.scanLine(y)[x] = tomar();
        // Kept even when the pictures are joined: two bands of 24 rows give one picture of 48 and
        // {24, 24} here.
        tramo_.bandas.push_back(filas);
        if (raster_previo && !tramo_.imagenes.empty() && tramo_.imagenes.back().width() == banda.width()) {
            QImage& anterior = tramo_.imagenes.back();
            QImage junta(banda.width(), anterior.height() + filas, QImage::Format_Mono);
            junta.setColorTable(banda.colorTable());
            for (int y = 0; y < anterior.height(); ++y)
                std::copy_n(anterior.constScanLine(y), bytes_fila, junta.scanLine(y));
            for (int y = 0; y < filas; ++y)
                std::copy_n(banda.constScanLine(y), bytes_fila, junta.scanLine(anterior.height() + y));
            anterior = std::move(junta);
        } else {
            tramo_.imagenes.push_back(std::move(banda));
        }
    }

    const std::vector<unsigned char>& bytes_;
    PaginaCodigos pagina_;
    std::size_t i_ = 0;
    LineaLeida linea_;
    TramoLeido tramo_;
    TicketLeido ticket_;
};

struct CerrarIconv {
    void operator()(iconv_t* conversor) const
    {
        iconv_close(*conversor);
        delete conversor;
    }
};

} // namespace

std::string decodificar_pagina(const std::string& bytes, PaginaCodigos pagina)
{
    const std::unique_ptr<iconv_t, CerrarIconv> conversor(
        new iconv_t(iconv_open("UTF-8", nombre_iconv(pagina))));
    if (*conversor == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot read ") + nombre_iconv(pagina));
    std::string texto;
    // One byte per call, so that an undefined byte costs a single "?" and its neighbours still
    // decode.
    for (const char byte : bytes) {
        char entrada[1] = {byte};
        char salida[8];
        char* desde = entrada;
        char* hacia = salida;
        std::size_t quedan_entrada = 1;
        std::size_t quedan_salida = sizeof salida;
        if (iconv(*conversor, &desde, &quedan_entrada, &hacia, &quedan_salida) ==
            static_cast<std::size_t>(-1)) {
            // Puts the converter back in its initial state after the failure, before the next
            // byte.
            iconv(*conversor, nullptr, nullptr, nullptr, nullptr);
            texto += '?';
        } else {
            texto.append(salida, static_cast<std::size_t>(hacia - salida));
        }
    }
    return texto;
}

TicketLeido leer_escpos(const std::vector<unsigned char>& bytes, PaginaCodigos pagina)
{
    return Lector(bytes, pagina).leer();
}
