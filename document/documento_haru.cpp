#include "documento_haru.h"

#include <fmt/format.h>
#include <hpdf.h>

#include <stdexcept>

namespace {

// libharu keeps its error until reset and fails every later call; the handler only records it, and
// the caller throws once the call has returned. Unwinding through libharu's C frames is never safe.
void HPDF_STDCALL registrar_error(HPDF_STATUS codigo, HPDF_STATUS detalle, void* destino)
{
    auto* registro = static_cast<DocumentoHaru::ErrorRegistrado*>(destino);
    if (registro->codigo == 0)
        *registro = {codigo, detalle};
}

} // namespace

void DocumentoHaru::Liberar::operator()(_HPDF_Doc_Rec* documento) const
{
    HPDF_Free(documento);
}

DocumentoHaru::DocumentoHaru() : documento_(HPDF_New(registrar_error, &error_))
{
    if (!documento_)
        throw std::runtime_error("libharu no pudo crear el documento");
    HPDF_SetCompressionMode(documento_.get(), HPDF_COMP_ALL);
    comprobar("HPDF_SetCompressionMode");
    // Only makes the UTF-8 encoder known: nothing of it reaches the file unless a font or a property
    // uses it.
    HPDF_UseUTFEncodings(documento_.get());
    comprobar("HPDF_UseUTFEncodings");
}

void DocumentoHaru::comprobar(std::string_view operacion, Causa causa)
{
    const HPDF_STATUS pendiente = HPDF_GetError(documento_.get());
    if (error_.codigo == 0 && pendiente == HPDF_OK)
        return;
    const unsigned long codigo = error_.codigo != 0 ? error_.codigo : pendiente;
    const unsigned long detalle = error_.codigo != 0 ? error_.detalle : HPDF_GetErrorDetail(documento_.get());
    HPDF_ResetError(documento_.get());
    error_ = {};
    throw Fallo(causa,
                fmt::format("libharu: {} falló (error 0x{:04X}, detalle {})", operacion, codigo, detalle));
}
