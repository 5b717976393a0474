#include "escritor_pdf.h"

#include "texto_pdf.h"

#include "comun/fallo.h"

#include <fmt/format.h>
#include <hpdf.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr double puntos_por_mm = 72.0 / 25.4;
constexpr double limite_derecho = EscritorPdf::ancho_pagina - EscritorPdf::margen;
constexpr char puntos_suspensivos = '\x85'; // "…" in CP1252
// libharu measures at most HPDF_LIMIT_MAX_STRING_LEN bytes at a time; one is kept for the "…". The
// narrowest glyph of the standard fonts (Times' quote, 180/1000 of the size) is wide enough that fewer
// fit the widest line at any size above a tenth of a point: what lies past them could never show.
constexpr std::size_t bytes_medibles = HPDF_LIMIT_MAX_STRING_LEN - 1;

struct FuenteEstandar {
    std::string_view familia;
    std::string_view estilo;
    const char* nombre;
};

constexpr std::array<FuenteEstandar, 12> fuentes_estandar{{
    {"Courier", "", "Courier"},
    {"Courier", "B", "Courier-Bold"},
    {"Courier", "I", "Courier-Oblique"},
    {"Courier", "BI", "Courier-BoldOblique"},
    {"Helvetica", "", "Helvetica"},
    {"Helvetica", "B", "Helvetica-Bold"},
    {"Helvetica", "I", "Helvetica-Oblique"},
    {"Helvetica", "BI", "Helvetica-BoldOblique"},
    {"Times", "", "Times-Roman"},
    {"Times", "B", "Times-Bold"},
    {"Times", "I", "Times-Italic"},
    {"Times", "BI", "Times-BoldItalic"},
}};

// libharu keeps its error until reset and fails every later call; the handler only records it, and
// the caller throws once the call has returned. Unwinding through libharu's C frames is never safe.
void HPDF_STDCALL registrar_error(HPDF_STATUS codigo, HPDF_STATUS detalle, void* destino)
{
    auto* registro = static_cast<EscritorPdf::ErrorRegistrado*>(destino);
    if (registro->codigo == 0)
        *registro = {codigo, detalle};
}

std::error_code tomar_error_sistema()
{
    return {errno, std::generic_category()};
}

// A full disk or a spent quota is the user's to free; anything else is about the folder or the file.
Causa clasificar_error_escritura(const std::error_code& error)
{
    if (error == std::errc::no_space_on_device)
        return Causa::disco_lleno;
#ifdef EDQUOT
    if (error == std::error_condition(EDQUOT, std::generic_category()))
        return Causa::disco_lleno;
#endif
    return Causa::archivo_no_escribible;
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

std::FILE* crear_archivo_nuevo(const fs::path& archivo)
{
#ifdef _WIN32
    return _wfopen(archivo.c_str(), L"wbx");
#else
    return std::fopen(archivo.c_str(), "wbx");
#endif
}

bool volcar_a_disco(std::FILE* archivo)
{
#ifdef _WIN32
    return _commit(_fileno(archivo)) == 0;
#else
    return fsync(fileno(archivo)) == 0;
#endif
}

// A write of `destino` goes through a hidden file beside it named this, 8 hexadecimal digits and ".tmp".
std::string formar_prefijo_temporal(const fs::path& destino)
{
    return "." + destino.filename().string() + ".";
}

constexpr std::string_view sufijo_temporal = ".tmp";
constexpr std::size_t cifras_temporal = 8;

bool es_temporal_de(const std::string& nombre, const std::string& prefijo)
{
    if (nombre.size() != prefijo.size() + cifras_temporal + sufijo_temporal.size() ||
        !nombre.starts_with(prefijo) || !nombre.ends_with(sufijo_temporal))
        return false;
    const std::string_view cifras = std::string_view(nombre).substr(prefijo.size(), cifras_temporal);
    return std::all_of(cifras.begin(), cifras.end(),
                       [](char cifra) { return std::isxdigit(static_cast<unsigned char>(cifra)) != 0; });
}

// A write killed before its rename leaves its temporary behind; the next write of the same file
// clears them. Nothing else is touched, and a temporary that cannot be removed does not stop the write.
void quitar_temporales_abandonados(const fs::path& carpeta, const fs::path& destino)
{
    const std::string prefijo = formar_prefijo_temporal(destino);
    std::error_code error;
    for (fs::directory_iterator entrada(carpeta, error), fin; !error && entrada != fin;
         entrada.increment(error)) {
        if (es_temporal_de(entrada->path().filename().string(), prefijo) &&
            entrada->symlink_status(error).type() == fs::file_type::regular) {
            std::error_code ignorado;
            fs::remove(entrada->path(), ignorado);
        }
        error.clear();
    }
}

// The destination is only ever replaced by a rename of a complete file in the same folder, which
// the system does in one step: a failure at any point leaves the old file as it was.
void escribir_reemplazando(const fs::path& destino, const std::vector<unsigned char>& bytes)
{
    const fs::path carpeta = destino.has_parent_path() ? destino.parent_path() : fs::path(".");
    quitar_temporales_abandonados(carpeta, destino);
    std::random_device azar;
    fs::path temporal;
    std::FILE* archivo = nullptr;
    for (int intento = 0; archivo == nullptr; ++intento) {
        temporal =
            carpeta / fmt::format("{}{:08x}{}", formar_prefijo_temporal(destino), azar(), sufijo_temporal);
        archivo = crear_archivo_nuevo(temporal);
        if (archivo == nullptr && (errno != EEXIST || intento == 8)) {
            const std::error_code error = tomar_error_sistema();
            throw Fallo(clasificar_error_escritura(error),
                        fmt::format("no se pudo escribir {}: no se pudo crear {}: {}", destino.string(),
                                    temporal.filename().string(), error.message()));
        }
    }

    bool escrito = std::fwrite(bytes.data(), 1, bytes.size(), archivo) == bytes.size();
    escrito = escrito && std::fflush(archivo) == 0 && volcar_a_disco(archivo);
    std::error_code error;
    if (!escrito)
        error = tomar_error_sistema();
    if (std::fclose(archivo) != 0 && escrito) {
        escrito = false;
        error = tomar_error_sistema();
    }
    if (escrito) {
        fs::rename(temporal, destino, error);
        if (!error)
            return;
    }
    std::error_code ignorado;
    fs::remove(temporal, ignorado);
    throw Fallo(clasificar_error_escritura(error),
                fmt::format("no se pudo escribir {}: {}", destino.string(), error.message()));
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

void EscritorPdf::establecer_fuente(std::string_view familia, std::string_view estilo, double tamano)
{
    const auto elegida =
        std::find_if(fuentes_estandar.begin(), fuentes_estandar.end(), [&](const auto& fuente) {
            return fuente.familia == familia && fuente.estilo == estilo;
        });
    if (elegida == fuentes_estandar.end())
        throw std::invalid_argument(fmt::format("fuente desconocida: {} {}", familia, estilo));
    if (!(tamano > 0))
        throw std::invalid_argument(fmt::format("tamaño de fuente no válido: {}", tamano));
    // Not embedded: every PDF reader has the standard fonts.
    estilo_.fuente = HPDF_GetFont(documento_.get(), elegida->nombre, "WinAnsiEncoding");
    comprobar("HPDF_GetFont");
    estilo_.tamano = tamano;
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

double EscritorPdf::ancho_texto(const std::string& bytes, double tamano)
{
    const HPDF_TextWidth medida =
        HPDF_Font_TextWidth(estilo_.fuente, reinterpret_cast<const HPDF_BYTE*>(bytes.data()),
                            static_cast<HPDF_UINT>(bytes.size()));
    comprobar("HPDF_Font_TextWidth");
    return medida.width * tamano / 1000.0 / puntos_por_mm;
}

void EscritorPdf::escribir_texto(double x, double linea_base, double tamano, const std::string& bytes)
{
    HPDF_Page_SetRGBFill(pagina_, 0, 0, 0);
    HPDF_Page_BeginText(pagina_);
    HPDF_Page_SetFontAndSize(pagina_, estilo_.fuente, static_cast<HPDF_REAL>(tamano));
    HPDF_Page_TextOut(pagina_, static_cast<HPDF_REAL>(x * puntos_por_mm),
                      static_cast<HPDF_REAL>((alto_pagina - linea_base) * puntos_por_mm), bytes.c_str());
    HPDF_Page_EndText(pagina_);
    comprobar("HPDF_Page_TextOut");
}

EscritorPdf::TextoColocado EscritorPdf::colocar_texto(std::string bytes, double ancho, int linea,
                                                      std::string_view alineacion)
{
    // A value cut here is cut with "…" below, whatever it measures.
    const bool recortado = bytes.size() > bytes_medibles;
    if (recortado)
        bytes.resize(bytes_medibles);

    const double ancho_natural = ancho_texto(bytes, estilo_.tamano);
    if (!recortado && alineacion == "C" && ancho_natural + 2 * relleno_celda <= ancho)
        return {std::move(bytes), estilo_.tamano, x_ + (ancho - ancho_natural) / 2};

    const double inicio = x_ + relleno_celda;
    // The next cell on the row has its own padding, so a text may reach this cell's edge; the last
    // one on a row keeps the padding before the margin.
    const double fin = linea == 0 ? std::min(x_ + ancho, limite_derecho) : limite_derecho - relleno_celda;
    const double espacio = fin - inicio;
    if (!recortado && ancho_natural <= espacio)
        return {std::move(bytes), estilo_.tamano, inicio};

    const double tamano =
        std::max(estilo_.tamano * espacio / ancho_natural, estilo_.tamano * reduccion_minima);
    if (!recortado && ancho_texto(bytes, tamano) <= espacio)
        return {std::move(bytes), tamano, inicio};

    // A width only grows with the length, so the longest start that fits with its "…" is found by
    // halving, however long the value.
    std::size_t cabe = 0;
    std::size_t no_cabe = recortado ? bytes.size() + 1 : bytes.size();
    while (no_cabe - cabe > 1) {
        const std::size_t medio = (cabe + no_cabe) / 2;
        if (ancho_texto(bytes.substr(0, medio) + puntos_suspensivos, tamano) <= espacio)
            cabe = medio;
        else
            no_cabe = medio;
    }
    bytes.resize(cabe);
    while (!bytes.empty() && bytes.back() == ' ')
        bytes.pop_back();
    if (ancho_texto(bytes + puntos_suspensivos, tamano) <= espacio)
        bytes += puntos_suspensivos;
    return {std::move(bytes), tamano, inicio};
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

    if (relleno || borde != 0) {
        HPDF_Page_SetRGBFill(pagina_, static_cast<HPDF_REAL>(estilo_.rojo),
                             static_cast<HPDF_REAL>(estilo_.verde), static_cast<HPDF_REAL>(estilo_.azul));
        HPDF_Page_Rectangle(pagina_, static_cast<HPDF_REAL>(x_ * puntos_por_mm),
                            static_cast<HPDF_REAL>((alto_pagina - y_ - alto) * puntos_por_mm),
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

    if (!texto.empty()) {
        if (estilo_.fuente == nullptr)
            throw std::logic_error("celda: no se eligió ninguna fuente");
        const TextoColocado colocado = colocar_texto(convertir_a_cp1252(texto), ancho, linea, alineacion);
        // Capitals centred on the box's middle line, which is what the eye reads as centred.
        const double mitad_mayusculas =
            HPDF_Font_GetCapHeight(estilo_.fuente) * colocado.tamano / 2000.0 / puntos_por_mm;
        if (!colocado.bytes.empty())
            escribir_texto(colocado.inicio, y_ + alto / 2 + mitad_mayusculas, colocado.tamano,
                           colocado.bytes);
    }

    if (linea == 0) {
        x_ += ancho;
    } else {
        x_ = margen;
        y_ += alto;
    }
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

void EscritorPdf::guardar(const fs::path& archivo)
{
    pagina_abierta("guardar");
    cerrar_pagina();
    // Saved to memory, so that every byte is in hand, and checked, before anything touches the disk.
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
    escribir_reemplazando(archivo, bytes);
}
