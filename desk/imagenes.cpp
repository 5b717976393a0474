/*
 * Starts libvips and turns an image file into an opaque QImage of exactly the asked size,
 * stretched if the proportions differ. iniciar_imagenes must run before the first load. Failures,
 * libvips's included, leave as standard exceptions.
 */
#include "imagenes.h"

#include <vips/vips8>

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <vector>

void iniciar_imagenes(const char* programa)
{
    // Runs once, with the first caller's name; if it throws, the next call tries again.
    static const bool iniciada = [programa] {
        if (VIPS_INIT(programa))
            throw std::runtime_error("no se pudo iniciar la biblioteca de imágenes");
        // The background is read afresh on every resize; a cached result would hide a changed file.
        vips_cache_set_max(0);
        return true;
    }();
    (void)iniciada;
}

QImage cargar_imagen_escalada(const std::filesystem::path& archivo, int ancho, int alto)
{
    if (ancho <= 0 || alto <= 0)
        throw std::invalid_argument("tamaño de imagen no válido");
    try {
        // thumbnail with size FORCE gives exactly the asked size; its reduction kernel is Lanczos 3.
        vips::VImage imagen = vips::VImage::thumbnail(archivo.string().c_str(), ancho,
                                                      vips::VImage::option()
                                                          ->set("height", alto)
                                                          ->set("size", VIPS_SIZE_FORCE)
                                                          ->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
        imagen = imagen.colourspace(VIPS_INTERPRETATION_sRGB);
        // Transparent parts are laid over white, since the result has no alpha.
        if (imagen.has_alpha())
            imagen = imagen.flatten(
                vips::VImage::option()->set("background", std::vector<double>{255.0, 255.0, 255.0}));
        // Exactly three bands of one byte each, as Format_RGB888 expects.
        imagen = imagen.extract_band(0, vips::VImage::option()->set("n", 3)).cast(VIPS_FORMAT_UCHAR);

        std::size_t tamano = 0;
        std::unique_ptr<void, decltype(&g_free)> pixeles(imagen.write_to_memory(&tamano), &g_free);
        const int w = imagen.width();
        const int h = imagen.height();
        // The QImage below trusts these sizes: 200 by 100 must give 60000 bytes, or it would read
        // past the block.
        if (w != ancho || h != alto || tamano != static_cast<std::size_t>(w) * h * 3)
            throw std::runtime_error("tamaño inesperado al escalar");
        // This QImage only borrows the block, which pixeles frees on return; copy() gives the
        // result pixels of its own.
        return QImage(static_cast<const uchar*>(pixeles.get()), w, h, w * 3, QImage::Format_RGB888).copy();
    } catch (const vips::VError& error) {
        // libvips ends its messages with a line feed; the failure must stay one line.
        std::string detalle = error.what();
        while (!detalle.empty() && std::isspace(static_cast<unsigned char>(detalle.back())))
            detalle.pop_back();
        // Line feeds inside the message become spaces.
        std::replace(detalle.begin(), detalle.end(), '\n', ' ');
        throw std::runtime_error("no se pudo leer la imagen " + archivo.string() + ": " + detalle);
    }
}
