#include "desk/ventana/imagenes.h"

#include <turbojpeg.h>
#include <zimg.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

// zimg reads and writes whole vectors: every plane, stride and scratch buffer it is handed must
// start on a 64-byte boundary, or it faults.
constexpr std::size_t alineacion = 64;

std::size_t alinear(std::size_t bytes)
{
    return (bytes + alineacion - 1) / alineacion * alineacion;
}

struct LiberarAlineado {
    void operator()(unsigned char* bloque) const { std::free(bloque); }
};
using BloqueAlineado = std::unique_ptr<unsigned char[], LiberarAlineado>;

BloqueAlineado reservar_alineado(std::size_t bytes)
{
    auto* bloque =
        static_cast<unsigned char*>(std::aligned_alloc(alineacion, alinear(std::max<std::size_t>(bytes, 1))));
    if (!bloque)
        throw std::bad_alloc();
    return BloqueAlineado(bloque);
}

struct CerrarDescompresor {
    void operator()(void* manejador) const { tjDestroy(manejador); }
};
using Descompresor = std::unique_ptr<void, CerrarDescompresor>;

struct LiberarGrafo {
    void operator()(zimg_filter_graph* grafo) const { zimg_filter_graph_free(grafo); }
};
using Grafo = std::unique_ptr<zimg_filter_graph, LiberarGrafo>;

// A picture decoded as the JPEG stores it, without the decoder's colour conversion: a luma plane and,
// unless grey, two chroma planes that may be subsampled. zimg converts to RGB after scaling, on
// fewer pixels, and the planes take half the memory of packed RGB.
struct ImagenYuv {
    int ancho = 0; // the decoded size; the planes are padded to whole chroma samples
    int alto = 0;
    int submuestreo = TJSAMP_444;
    int planos = 3;
    unsigned char* plano[3] = {};
    std::size_t paso[3] = {};
    BloqueAlineado bloque;
};

// The file's bytes, as read: left uninitialised before the read, since nothing else touches them.
struct Archivo {
    std::unique_ptr<unsigned char[]> datos;
    std::size_t tamano = 0;
};

Archivo leer_archivo(const std::filesystem::path& ruta)
{
    std::error_code error;
    const std::uintmax_t tamano = std::filesystem::file_size(ruta, error);
    if (error)
        throw std::runtime_error(error.message());
    if (tamano == 0)
        throw std::runtime_error("el archivo está vacío");
    Archivo archivo{std::make_unique_for_overwrite<unsigned char[]>(static_cast<std::size_t>(tamano)),
                    static_cast<std::size_t>(tamano)};
    std::ifstream entrada(ruta, std::ios::binary);
    if (!entrada.read(reinterpret_cast<char*>(archivo.datos.get()), static_cast<std::streamsize>(tamano)))
        throw std::runtime_error("no se pudo leer el archivo");
    return archivo;
}

// The smallest reduction the decoder can make whose result still covers the asked size: it skips
// most of the decoding work, and Lanczos still gets at least as many pixels as it must produce.
// Enlarging while decoding would add no detail, so a bigger size is decoded as it is stored.
tjscalingfactor elegir_escala(int ancho_jpeg, int alto_jpeg, int ancho, int alto)
{
    tjscalingfactor elegida{1, 1};
    int cantidad = 0;
    const tjscalingfactor* escalas = tjGetScalingFactors(&cantidad);
    for (int i = 0; escalas && i < cantidad; ++i) {
        const tjscalingfactor escala = escalas[i];
        const bool reduce = escala.num <= escala.denom;
        const bool cubre = TJSCALED(ancho_jpeg, escala) >= ancho && TJSCALED(alto_jpeg, escala) >= alto;
        if (reduce && cubre && escala.num * elegida.denom < elegida.num * escala.denom)
            elegida = escala;
    }
    return elegida;
}

// Decodes at the smallest scale that still covers `ancho` × `alto`. Any warning (a truncated or
// corrupt stream) stops decoding: half a picture filled with grey is not a picture.
ImagenYuv decodificar_jpeg(const Archivo& archivo, int ancho, int alto)
{
    const Descompresor descompresor(tjInitDecompress());
    if (!descompresor)
        throw std::runtime_error(tjGetErrorStr2(nullptr));
    void* manejador = descompresor.get();
    const unsigned char* datos = archivo.datos.get();
    const auto tamano = static_cast<unsigned long>(archivo.tamano);

    int ancho_jpeg = 0;
    int alto_jpeg = 0;
    int espacio_color = 0;
    ImagenYuv imagen;
    if (tjDecompressHeader3(manejador, datos, tamano, &ancho_jpeg, &alto_jpeg, &imagen.submuestreo,
                            &espacio_color) != 0)
        throw std::runtime_error(tjGetErrorStr2(manejador));
    if (imagen.submuestreo < 0 || imagen.submuestreo >= TJ_NUMSAMP)
        throw std::runtime_error("submuestreo de color no admitido");
    if (espacio_color == TJCS_CMYK || espacio_color == TJCS_YCCK)
        throw std::runtime_error("imagen CMYK, no admitida");

    const tjscalingfactor escala = elegir_escala(ancho_jpeg, alto_jpeg, ancho, alto);
    imagen.ancho = TJSCALED(ancho_jpeg, escala);
    imagen.alto = TJSCALED(alto_jpeg, escala);
    imagen.planos = imagen.submuestreo == TJSAMP_GRAY ? 1 : 3;
    std::size_t desde[3] = {};
    std::size_t total = 0;
    for (int p = 0; p < imagen.planos; ++p) {
        imagen.paso[p] = alinear(static_cast<std::size_t>(tjPlaneWidth(p, imagen.ancho, imagen.submuestreo)));
        desde[p] = total;
        total += imagen.paso[p] * static_cast<std::size_t>(tjPlaneHeight(p, imagen.alto, imagen.submuestreo));
    }
    imagen.bloque = reservar_alineado(total);
    int pasos[3] = {};
    for (int p = 0; p < imagen.planos; ++p) {
        imagen.plano[p] = imagen.bloque.get() + desde[p];
        pasos[p] = static_cast<int>(imagen.paso[p]);
    }
    if (tjDecompressToYUVPlanes(manejador, datos, tamano, imagen.plano, imagen.ancho, pasos, imagen.alto,
                                TJFLAG_STOPONWARNING) != 0) {
        const bool aviso = tjGetErrorCode(manejador) == TJERR_WARNING;
        throw std::runtime_error(std::string(aviso ? "datos dañados o incompletos: " : "") +
                                 tjGetErrorStr2(manejador));
    }
    return imagen;
}

std::string error_zimg()
{
    char mensaje[256] = {};
    zimg_get_last_error(mensaje, sizeof mensaje);
    return mensaje;
}

unsigned logaritmo_2(int n)
{
    unsigned resultado = 0;
    while (n > 1) {
        n /= 2;
        ++resultado;
    }
    return resultado;
}

// JPEG's YCbCr: BT.601 coefficients over the full 0–255 range, chroma sited between the luma samples.
zimg_image_format formato_jpeg(const ImagenYuv& imagen)
{
    zimg_image_format formato;
    zimg_image_format_default(&formato, ZIMG_API_VERSION);
    formato.width = static_cast<unsigned>(tjPlaneWidth(0, imagen.ancho, imagen.submuestreo));
    formato.height = static_cast<unsigned>(tjPlaneHeight(0, imagen.alto, imagen.submuestreo));
    formato.pixel_type = ZIMG_PIXEL_BYTE;
    formato.pixel_range = ZIMG_RANGE_FULL;
    formato.depth = 8;
    if (imagen.planos == 3) {
        formato.color_family = ZIMG_COLOR_YUV;
        formato.matrix_coefficients = ZIMG_MATRIX_BT470_BG;
        formato.subsample_w = logaritmo_2(tjMCUWidth[imagen.submuestreo] / 8);
        formato.subsample_h = logaritmo_2(tjMCUHeight[imagen.submuestreo] / 8);
        formato.chroma_location = ZIMG_CHROMA_CENTER;
    }
    // The planes are padded to whole chroma samples; only the decoded size is the picture.
    formato.active_region.left = 0;
    formato.active_region.top = 0;
    formato.active_region.width = imagen.ancho;
    formato.active_region.height = imagen.alto;
    return formato;
}

zimg_image_format formato_salida(int ancho, int alto, bool gris)
{
    zimg_image_format formato;
    zimg_image_format_default(&formato, ZIMG_API_VERSION);
    formato.width = static_cast<unsigned>(ancho);
    formato.height = static_cast<unsigned>(alto);
    formato.pixel_type = ZIMG_PIXEL_BYTE;
    formato.pixel_range = ZIMG_RANGE_FULL;
    formato.depth = 8;
    if (!gris) {
        formato.color_family = ZIMG_COLOR_RGB;
        formato.matrix_coefficients = ZIMG_MATRIX_RGB;
    }
    return formato;
}

// The result's rows that zimg holds at once, one aligned plane per channel: it works down a picture
// a few rows at a time, and row i lives at row (i & mascara). Only those rows, rather than whole
// planes, are ever touched, which spares a fresh process most of its page faults.
struct Franjas {
    Franjas(int ancho, int alto, int cuantos_planos, unsigned filas_a_la_vez)
        : mascara(zimg_select_buffer_mask(filas_a_la_vez)),
          filas(mascara == ZIMG_BUFFER_MAX ? static_cast<std::size_t>(alto) : std::size_t{mascara} + 1),
          paso(alinear(static_cast<std::size_t>(ancho))),
          bloque(reservar_alineado(static_cast<std::size_t>(cuantos_planos) * filas * paso)),
          planos(cuantos_planos)
    {}

    unsigned char* fila(int plano, unsigned i) const
    {
        return bloque.get() + (static_cast<std::size_t>(plano) * filas + (i & mascara)) * paso;
    }

    unsigned mascara;
    std::size_t filas;
    std::size_t paso;
    BloqueAlineado bloque;
    int planos;
};

struct Salida {
    uchar* pixeles;
    qsizetype bytes_por_fila;
    const Franjas* franjas;
};

// zimg hands over columns [izquierda, derecha) of row i of the result: written straight into the QImage.
int empaquetar(void* datos, unsigned i, unsigned izquierda, unsigned derecha)
{
    const auto* salida = static_cast<const Salida*>(datos);
    auto* destino =
        reinterpret_cast<QRgb*>(salida->pixeles + static_cast<qsizetype>(i) * salida->bytes_por_fila);
    const bool gris = salida->franjas->planos == 1;
    const unsigned char* r = salida->franjas->fila(0, i);
    const unsigned char* g = gris ? r : salida->franjas->fila(1, i);
    const unsigned char* b = gris ? r : salida->franjas->fila(2, i);
    for (unsigned x = izquierda; x < derecha; ++x)
        destino[x] = qRgb(r[x], g[x], b[x]);
    return 0;
}

// Lanczos with 3 lobes, on the stored values as they are (no conversion to linear light), to exactly
// `ancho` × `alto`. The result is RGB32, the format a QPixmap keeps, so that showing it needs no
// conversion.
QImage escalar_lanczos(const ImagenYuv& imagen, int ancho, int alto)
{
    const zimg_image_format origen = formato_jpeg(imagen);
    const zimg_image_format destino = formato_salida(ancho, alto, imagen.planos == 1);
    zimg_graph_builder_params parametros;
    zimg_graph_builder_params_default(&parametros, ZIMG_API_VERSION);
    parametros.resample_filter = ZIMG_RESIZE_LANCZOS;
    parametros.filter_param_a = 3;
    parametros.resample_filter_uv = ZIMG_RESIZE_LANCZOS;
    parametros.filter_param_a_uv = 3;

    const Grafo grafo(zimg_filter_graph_build(&origen, &destino, &parametros));
    if (!grafo)
        throw std::runtime_error(error_zimg());
    std::size_t tamano_auxiliar = 0;
    unsigned filas_salida = 0;
    if (zimg_filter_graph_get_tmp_size(grafo.get(), &tamano_auxiliar) != ZIMG_ERROR_SUCCESS ||
        zimg_filter_graph_get_output_buffering(grafo.get(), &filas_salida) != ZIMG_ERROR_SUCCESS)
        throw std::runtime_error(error_zimg());
    const BloqueAlineado auxiliar = reservar_alineado(tamano_auxiliar);
    const Franjas franjas(ancho, alto, imagen.planos, filas_salida);

    QImage resultado(ancho, alto, QImage::Format_RGB32);
    if (resultado.isNull())
        throw std::bad_alloc();
    zimg_image_buffer_const entrada{ZIMG_API_VERSION, {}};
    zimg_image_buffer salida{ZIMG_API_VERSION, {}};
    for (int p = 0; p < imagen.planos; ++p) {
        entrada.plane[p] = {imagen.plano[p], static_cast<std::ptrdiff_t>(imagen.paso[p]), ZIMG_BUFFER_MAX};
        salida.plane[p] = {franjas.fila(p, 0), static_cast<std::ptrdiff_t>(franjas.paso), franjas.mascara};
    }
    Salida destino_filas{resultado.bits(), resultado.bytesPerLine(), &franjas};
    if (zimg_filter_graph_process(grafo.get(), &entrada, &salida, auxiliar.get(), nullptr, nullptr,
                                  empaquetar, &destino_filas) != ZIMG_ERROR_SUCCESS)
        throw std::runtime_error(error_zimg());
    return resultado;
}

// A failure is reported on one line, whatever the libraries put in their messages.
std::string en_una_linea(std::string texto)
{
    std::replace_if(
        texto.begin(), texto.end(), [](unsigned char c) { return c == '\n' || c == '\r'; }, ' ');
    while (!texto.empty() && std::isspace(static_cast<unsigned char>(texto.back())))
        texto.pop_back();
    return texto;
}

} // namespace

QImage cargar_imagen_escalada(const std::filesystem::path& archivo, int ancho, int alto)
{
    if (ancho <= 0 || alto <= 0)
        throw std::invalid_argument("tamaño de imagen no válido");
    try {
        const ImagenYuv decodificada = decodificar_jpeg(leer_archivo(archivo), ancho, alto);
        return escalar_lanczos(decodificada, ancho, alto);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(
            en_una_linea("no se pudo leer la imagen " + archivo.string() + ": " + error.what()));
    }
}
