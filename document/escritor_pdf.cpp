#include "escritor_pdf.h"

#include "texto_pdf.h"

#include "comun/fallo.h"

#include <QDateTime>
#include <fmt/format.h>
#include <hpdf.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// libharu keeps its error until reset and fails every later call; the handler only records it, and
// the caller throws once the call has returned. Unwinding through libharu's C frames is never safe.
void HPDF_STDCALL registrar_error(HPDF_STATUS codigo, HPDF_STATUS detalle, void* destino)
{
    auto* registro = static_cast<EscritorPdf::ErrorRegistrado*>(destino);
    if (registro->codigo == 0)
        *registro = {codigo, detalle};
}

std::vector<unsigned char> leer_archivo(const fs::path& archivo)
{
    std::error_code error;
    if (!fs::is_regular_file(archivo, error))
        throw Fallo(Causa::imagen, fmt::format("no existe la imagen {}", archivo.string()));
    std::ifstream entrada(archivo, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(entrada)),
                                     std::istreambuf_iterator<char>());
    if (!entrada.is_open() || entrada.bad())
        throw Fallo(Causa::imagen, fmt::format("no se pudo leer la imagen {}", archivo.string()));
    return bytes;
}

// libharu takes a file that is not a JPEG as an empty image without an error, and a cut one without
// complaint, so the markers that open and close every JPEG are checked here first.
bool es_jpeg_completo(const std::vector<unsigned char>& bytes)
{
    std::size_t fin = bytes.size();
    while (fin > 0 && bytes[fin - 1] == 0) // some writers pad the file with zeros
        --fin;
    return fin >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[fin - 2] == 0xFF &&
           bytes[fin - 1] == 0xD9;
}

} // namespace

void EscritorPdf::LiberarDocumento::operator()(_HPDF_Doc_Rec* documento) const
{
    HPDF_Free(documento);
}

EscritorPdf::EscritorPdf() : documento_(HPDF_New(registrar_error, &error_))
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

EscritorPdf::~EscritorPdf() = default;

void EscritorPdf::comprobar(std::string_view operacion, Causa causa)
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

EscritorPdf::Manejador EscritorPdf::pagina_abierta(std::string_view operacion) const
{
    if (pagina_ == nullptr)
        throw std::logic_error(fmt::format("{}: no hay ninguna página abierta", operacion));
    return pagina_;
}

void EscritorPdf::cerrar_pagina()
{
    if (!pie_pendiente_)
        return;
    pie_pendiente_ = false;
    footer();
}

void EscritorPdf::agregar_pagina()
{
    const Estilo anterior = estilo_;
    cerrar_pagina();
    pagina_ = HPDF_AddPage(documento_.get());
    comprobar("HPDF_AddPage");
    HPDF_Page_SetWidth(pagina_, static_cast<HPDF_REAL>(ancho_pagina * puntos_por_mm));
    HPDF_Page_SetHeight(pagina_, static_cast<HPDF_REAL>(alto_pagina * puntos_por_mm));
    comprobar("HPDF_Page_SetWidth/SetHeight");
    ++paginas_;
    pie_pendiente_ = true;
    x_ = margen;
    y_ = margen;
    header();
    estilo_ = anterior;
}

void EscritorPdf::establecer_propiedades(std::string_view titulo, std::string_view autor,
                                         std::string_view creador)
{
    // Through the UTF-8 encoder libharu writes each text as UTF-16, so that a name in any script
    // reads back as typed.
    HPDF_SetCurrentEncoder(documento_.get(), "UTF-8");
    comprobar("HPDF_SetCurrentEncoder");
    const std::pair<HPDF_InfoType, std::string_view> propiedades[] = {
        {HPDF_INFO_TITLE, titulo}, {HPDF_INFO_AUTHOR, autor}, {HPDF_INFO_CREATOR, creador}};
    for (const auto& [tipo, valor] : propiedades) {
        HPDF_SetInfoAttr(documento_.get(), tipo, preparar_propiedad(valor).c_str());
        comprobar("HPDF_SetInfoAttr");
    }

    const QDateTime ahora = QDateTime::currentDateTime();
    const QDate dia = ahora.date();
    const QTime hora = ahora.time();
    const int desfase = ahora.offsetFromUtc() / 60; // minutes east of UTC
    HPDF_Date fecha{};
    fecha.year = dia.year();
    fecha.month = dia.month();
    fecha.day = dia.day();
    fecha.hour = hora.hour();
    fecha.minutes = hora.minute();
    fecha.seconds = hora.second();
    fecha.ind = desfase == 0 ? 'Z' : desfase > 0 ? '+' : '-';
    fecha.off_hour = std::abs(desfase) / 60;
    fecha.off_minutes = std::abs(desfase) % 60;
    HPDF_SetInfoDateAttr(documento_.get(), HPDF_INFO_CREATION_DATE, fecha);
    comprobar("HPDF_SetInfoDateAttr");
}

void EscritorPdf::establecer_color_relleno(int rojo, int verde, int azul)
{
    const auto valido = [](int componente) { return componente >= 0 && componente <= 255; };
    if (!valido(rojo) || !valido(verde) || !valido(azul))
        throw std::invalid_argument(fmt::format("color fuera de 0..255: {}, {}, {}", rojo, verde, azul));
    estilo_.rojo = rojo / 255.0;
    estilo_.verde = verde / 255.0;
    estilo_.azul = azul / 255.0;
}

void EscritorPdf::celda(double ancho, double alto, std::string_view texto, int borde, int linea,
                        std::string_view alineacion, bool relleno)
{
    pagina_abierta("celda");
    if (alto < 0 || ancho < 0 || (borde != 0 && borde != 1) || (linea != 0 && linea != 1) ||
        (alineacion != "" && alineacion != "L" && alineacion != "C"))
        throw std::invalid_argument(
            fmt::format("celda no válida: ancho {}, alto {}, borde {}, línea {}, alineación '{}'", ancho,
                        alto, borde, linea, alineacion));
    if (ancho == 0)
        ancho = std::max(limite_derecho - x_, 0.0);

    dibujar_caja(x_, y_, ancho, alto, borde, relleno);

    if (!texto.empty()) {
        if (estilo_.fuente == nullptr)
            throw std::logic_error("celda: no se eligió ninguna fuente");
        const TextoColocado colocado = colocar_texto(texto, ancho, linea, alineacion);
        if (!colocado.tramos.empty())
            escribir_texto(colocado.inicio, y_ + alto / 2 + mitad_mayusculas(colocado.tamano),
                           colocado.tamano, colocado.tramos);
    }

    if (linea == 0) {
        x_ += ancho;
    } else {
        x_ = margen;
        y_ += alto;
    }
}

void EscritorPdf::dibujar_caja(double x, double y, double ancho, double alto, int borde, bool relleno)
{
    if (!relleno && borde == 0)
        return;
    HPDF_Page_SetRGBFill(pagina_, static_cast<HPDF_REAL>(estilo_.rojo), static_cast<HPDF_REAL>(estilo_.verde),
                         static_cast<HPDF_REAL>(estilo_.azul));
    HPDF_Page_Rectangle(pagina_, static_cast<HPDF_REAL>(x * puntos_por_mm),
                        static_cast<HPDF_REAL>((alto_pagina - y - alto) * puntos_por_mm),
                        static_cast<HPDF_REAL>(ancho * puntos_por_mm),
                        static_cast<HPDF_REAL>(alto * puntos_por_mm));
    if (relleno && borde != 0)
        HPDF_Page_FillStroke(pagina_);
    else if (relleno)
        HPDF_Page_Fill(pagina_);
    else
        HPDF_Page_Stroke(pagina_);
    comprobar("HPDF_Page_Rectangle");
}

void EscritorPdf::establecer_limite_inferior(double distancia)
{
    if (!(distancia >= 0 && distancia < alto_pagina))
        throw std::invalid_argument(fmt::format("límite inferior no válido: {}", distancia));
    limite_inferior_ = distancia;
}

void EscritorPdf::salto_linea(double alto)
{
    x_ = margen;
    y_ += alto;
}

EscritorPdf::Manejador EscritorPdf::cargar_imagen(const fs::path& archivo)
{
    const auto guardada = imagenes_.find(archivo);
    if (guardada != imagenes_.end())
        return guardada->second;
    const std::vector<unsigned char> bytes = leer_archivo(archivo);
    if (!es_jpeg_completo(bytes) || bytes.size() > std::numeric_limits<HPDF_UINT>::max())
        throw Fallo(Causa::imagen, fmt::format("la imagen {} no es un JPEG completo", archivo.string()));
    HPDF_Image imagen =
        HPDF_LoadJpegImageFromMem(documento_.get(), bytes.data(), static_cast<HPDF_UINT>(bytes.size()));
    comprobar(fmt::format("HPDF_LoadJpegImageFromMem ({})", archivo.string()), Causa::imagen);
    if (imagen == nullptr || HPDF_Image_GetWidth(imagen) == 0 || HPDF_Image_GetHeight(imagen) == 0)
        throw Fallo(Causa::imagen, fmt::format("la imagen {} no es un JPEG legible", archivo.string()));
    // A logo drawn on every page is stored once in the file.
    imagenes_.emplace(archivo, imagen);
    return imagen;
}

void EscritorPdf::imagen(const fs::path& archivo, double x, double y, double ancho)
{
    pagina_abierta("imagen");
    HPDF_Image imagen = cargar_imagen(archivo);
    const double alto = ancho * HPDF_Image_GetHeight(imagen) / HPDF_Image_GetWidth(imagen);
    HPDF_Page_DrawImage(pagina_, imagen, static_cast<HPDF_REAL>(x * puntos_por_mm),
                        static_cast<HPDF_REAL>((alto_pagina - y - alto) * puntos_por_mm),
                        static_cast<HPDF_REAL>(ancho * puntos_por_mm),
                        static_cast<HPDF_REAL>(alto * puntos_por_mm));
    comprobar("HPDF_Page_DrawImage");
}

void EscritorPdf::establecer_y(double distancia)
{
    x_ = margen;
    y_ = distancia < 0 ? alto_pagina + distancia : distancia;
}

std::vector<unsigned char> EscritorPdf::terminar()
{
    pagina_abierta("terminar");
    cerrar_pagina();
    // Saved to memory, so that every byte is in hand, and checked, before anyone writes it to disk.
    HPDF_SaveToStream(documento_.get());
    comprobar("HPDF_SaveToStream");
    const HPDF_UINT32 tamano = HPDF_GetStreamSize(documento_.get());
    comprobar("HPDF_GetStreamSize");
    std::vector<unsigned char> bytes(tamano);
    HPDF_UINT32 leidos = tamano;
    HPDF_ReadFromStream(documento_.get(), bytes.data(), &leidos);
    comprobar("HPDF_ReadFromStream");
    if (tamano == 0 || leidos != tamano)
        throw std::runtime_error(fmt::format("libharu entregó {} de {} bytes", leidos, tamano));
    return bytes;
}
