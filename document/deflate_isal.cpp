#include "deflate_isal.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace {

constexpr std::size_t tamano_comprimido = 256 * 1024;
// ISA-L counts its input in 32 bits.
constexpr std::size_t tramo_maximo = std::size_t{1} << 30;

} // namespace

DeflateIsal::DeflateIsal(Salida salida)
    : salida_(std::move(salida)), flujo_(std::make_unique<isal_zstream>()),
      memoria_nivel_(std::make_unique<std::uint8_t[]>(ISAL_DEF_LVL1_DEFAULT)),
      comprimido_(std::make_unique<std::uint8_t[]>(tamano_comprimido))
{
    isal_deflate_init(flujo_.get());
    flujo_->level = 1;
    flujo_->level_buf = memoria_nivel_.get();
    flujo_->level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    flujo_->gzip_flag = IGZIP_DEFLATE; // no header or trailer: the zip keeps the CRC and the sizes
    flujo_->flush = NO_FLUSH;
}

DeflateIsal::~DeflateIsal() = default;

void DeflateIsal::escribir(std::string_view datos)
{
    while (!datos.empty()) {
        const std::string_view tramo = datos.substr(0, tramo_maximo);
        datos.remove_prefix(tramo.size());
        // ISA-L only reads the input, though its field is not const.
        auto* bytes = reinterpret_cast<std::uint8_t*>(const_cast<char*>(tramo.data()));
        crc_ = crc32_gzip_refl(crc_, bytes, tramo.size());
        largo_ += tramo.size();
        flujo_->next_in = bytes;
        flujo_->avail_in = static_cast<std::uint32_t>(tramo.size());
        comprimir(false);
    }
}

DeflateIsal::Resumen DeflateIsal::terminar()
{
    flujo_->next_in = nullptr;
    flujo_->avail_in = 0;
    flujo_->end_of_stream = 1;
    comprimir(true);
    // The reset keeps end_of_stream, which would end the next stream at its first write.
    isal_deflate_reset(flujo_.get());
    flujo_->end_of_stream = 0;
    return {std::exchange(crc_, 0), std::exchange(largo_, 0)};
}

// Until the input is taken and nothing more is waiting to come out; at the end, until the stream's
// last block is out.
void DeflateIsal::comprimir(bool final)
{
    for (bool acabado = false; !acabado;) {
        const std::uint32_t por_tomar = flujo_->avail_in;
        flujo_->next_out = comprimido_.get();
        flujo_->avail_out = static_cast<std::uint32_t>(tamano_comprimido);
        const int codigo = isal_deflate(flujo_.get());
        if (codigo != COMP_OK)
            throw std::runtime_error("ISA-L falló al comprimir (" + std::to_string(codigo) + ")");
        const std::size_t hechos = tamano_comprimido - flujo_->avail_out;
        acabado = final ? flujo_->internal_state.state == ZSTATE_END
                        : flujo_->avail_in == 0 && flujo_->avail_out != 0;
        // A call that takes nothing and gives nothing would be repeated for ever.
        if (!acabado && hechos == 0 && flujo_->avail_in == por_tomar)
            throw std::runtime_error("ISA-L dejó de avanzar en el flujo comprimido");
        if (hechos != 0)
            salida_(comprimido_.get(), hechos);
    }
}
