/*
 * Encodes a text with libqrencode and paints it on a 1-bit image, each module a square of whole
 * dots so that edges stay sharp. The quiet zone is not drawn but left as background around the
 * code.
 */
#include "imprenta/qr_ticket.h"

#include "comun/fallo.h"

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int margen_modulos = 4;

struct LiberarQr {
    void operator()(QRcode* qr) const { QRcode_free(qr); }
};

} // namespace

QImage dibujar_qr(const std::string& texto, int ancho)
{
    const std::unique_ptr<QRcode, LiberarQr> qr(
        QRcode_encodeString(texto.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
    if (!qr)
        throw Fallo(Causa::desconocida, "No se pudo codificar el QR de " + texto);
    const int modulos = qr->width + 2 * margen_modulos;
    // For 21 modules on 384 dots, half the width allows 9 dots a module and the quiet zone 13, so
    // 9 is used and the image is 29 * 9 = 261 rows high.
    const int escala = std::max(1, std::min(ancho / 2 / qr->width, ancho / modulos));
    const int izquierda = std::max(0, (ancho - modulos * escala) / 2);
    QImage imagen(std::max(ancho, modulos * escala), modulos * escala, QImage::Format_Mono);
    imagen.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    imagen.fill(0);
    for (int y = 0; y < qr->width; ++y)
        for (int x = 0; x < qr->width; ++x) {
            // Only the lowest bit says whether a module is dark; the others describe its role in
            // the code.
            if (!(qr->data[y * qr->width + x] & 1))
                continue;
            for (int dy = 0; dy < escala; ++dy)
                for (int dx = 0; dx < escala; ++dx)
                    imagen.setPixel(izquierda + (x + margen_modulos) * escala + dx,
                                    (y + margen_modulos) * escala + dy, 1);
        }
    return imagen;
}
