/*
 * Draws ticket pieces as an image and encodes an image as ESC/POS raster commands. dibujar_piezas
 * works in two passes: it picks fonts and measures heights first, because the canvas needs its
 * full height before painting, then paints from top to bottom and has umbralizar reduce the result
 * to ink and paper. codificar_raster knows nothing of pieces and takes an image of any height,
 * cutting it into bands. Drawing text needs a running QGuiApplication.
 */
#include "imprenta/raster_escpos.h"

#include "imprenta/qr_ticket.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <algorithm>

namespace {

constexpr int puntos_papel_chico = 384;
constexpr int puntos_papel_grande = 576;
constexpr int columnas_papel_chico = 42;
// In pixels. The search stops here even if the line is still too wide for the paper.
constexpr int tamano_minimo = 6;

// The font is loaded from its file as well, so that a system whose font configuration does not list it (or
// lists another font under the name) still draws with it.
const QString& familia_monoespaciada()
{
    // Runs on the first call only, so the font files are registered once per process.
    static const QString familia = [] {
        for (const char* archivo : {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"})
            QFontDatabase::addApplicationFont(QString::fromUtf8(BRUVELA_FUENTES_RESPALDO) + '/' +
                                              QString::fromLatin1(archivo));
        return QStringLiteral("DejaVu Sans Mono");
    }();
    return familia;
}

// The largest font whose `columnas` letters fit `ancho` dots.
QFont elegir_fuente(int columnas, int ancho, bool negrita)
{
    QFont fuente(familia_monoespaciada());
    fuente.setBold(negrita);
    // Smoothed edges would be grey, and the later threshold would make strokes uneven.
    fuente.setStyleStrategy(QFont::NoAntialias);
    fuente.setHintingPreference(QFont::PreferFullHinting);
    // In a monospaced font one repeated letter measures a full line of any text.
    const QString muestra(std::max(columnas, 1), QLatin1Char('M'));
    // The search starts where a letter half as wide as its pixel size would just fit: 2 * 384 / 42
    // gives 18. This font's letters are wider than that, so the answer lies below and the first
    // size that fits is the largest.
    for (int tamano = 2 * ancho / std::max(columnas, 1); tamano > tamano_minimo; --tamano) {
        fuente.setPixelSize(tamano);
        if (QFontMetrics(fuente).horizontalAdvance(muestra) <= ancho)
            return fuente;
    }
    fuente.setPixelSize(tamano_minimo);
    return fuente;
}

// The drawing must be in a 32-bit format, since its rows are read directly as QRgb; dibujar_piezas
// passes RGB32.
QImage umbralizar(const QImage& dibujo)
{
    QImage mono(dibujo.size(), QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(0);
    for (int y = 0; y < dibujo.height(); ++y) {
        const auto* fila = reinterpret_cast<const QRgb*>(dibujo.constScanLine(y));
        for (int x = 0; x < dibujo.width(); ++x)
            if (qGray(fila[x]) < 128)
                mono.setPixel(x, y, 1);
    }
    return mono;
}

} // namespace

int ancho_puntos(int columnas)
{
    return columnas <= columnas_papel_chico ? puntos_papel_chico : puntos_papel_grande;
}

QImage dibujar_piezas(const std::vector<PiezaTicket>& piezas, int columnas)
{
    const int ancho = ancho_puntos(columnas);
    // What the first pass learns about a piece, kept at the same index for the second. Only one of
    // fuente and qr is filled, while alto is set for both kinds.
    struct Dibujo {
        QFont fuente;
        QImage qr;
        int alto;
    };
    std::vector<Dibujo> dibujos;
    int alto_total = 0;
    for (const PiezaTicket& pieza : piezas) {
        Dibujo dibujo;
        if (pieza.tipo == PiezaTicket::Tipo::qr) {
            dibujo.qr = dibujar_qr(pieza.texto, ancho);
            dibujo.alto = dibujo.qr.height();
        } else {
            // Half the letters across the same width gives a font about twice the size.
            dibujo.fuente = elegir_fuente(pieza.doble ? columnas / 2 : columnas, ancho, pieza.negrita);
            dibujo.alto = QFontMetrics(dibujo.fuente).lineSpacing();
        }
        alto_total += dibujo.alto;
        dibujos.push_back(std::move(dibujo));
    }

    // At least one row, because a QImage of zero height is null and cannot be painted on.
    QImage lienzo(ancho, std::max(alto_total, 1), QImage::Format_RGB32);
    lienzo.fill(Qt::white);
    {
        // The enclosing block ends the painter before umbralizar reads the canvas.
        QPainter pintor(&lienzo);
        pintor.setRenderHint(QPainter::TextAntialiasing, false);
        pintor.setRenderHint(QPainter::Antialiasing, false);
        pintor.setPen(Qt::black);
        int y = 0;
        for (std::size_t i = 0; i < piezas.size(); ++i) {
            const PiezaTicket& pieza = piezas[i];
            const Dibujo& dibujo = dibujos[i];
            if (pieza.tipo == PiezaTicket::Tipo::qr) {
                // Drawn at the left edge, as dibujar_qr already centred the code in an image as
                // wide as the paper.
                pintor.drawImage(0, y, dibujo.qr);
            } else {
                pintor.setFont(dibujo.fuente);
                const QFontMetrics medidas(dibujo.fuente);
                const QString texto =
                    QString::fromUtf8(pieza.texto.data(), static_cast<qsizetype>(pieza.texto.size()));
                const int x =
                    pieza.centrada ? std::max(0, (ancho - medidas.horizontalAdvance(texto)) / 2) : 0;
                // drawText places the baseline, not the top, hence the ascent.
                pintor.drawText(x, y + medidas.ascent(), texto);
            }
            y += dibujo.alto;
        }
    }
    return umbralizar(lienzo);
}

std::vector<unsigned char> codificar_raster(const QImage& imagen)
{
    std::vector<unsigned char> bytes;
    // Rounded up to whole bytes: 384 dots take 48, 385 would take 49.
    const int bytes_fila = (imagen.width() + 7) / 8;
    // 600 rows go out as bands of 256, 256 and 88, each with its own header.
    for (int desde = 0; desde < imagen.height(); desde += filas_por_banda) {
        const int filas = std::min(filas_por_banda, imagen.height() - desde);
        // The command is followed by the width in bytes and the height in rows, both low byte
        // first: 256 rows are sent as 0x00 0x01.
        bytes.insert(bytes.end(),
                     {0x1D, 0x76, 0x30, 0x00, static_cast<unsigned char>(bytes_fila & 0xFF),
                      static_cast<unsigned char>(bytes_fila >> 8), static_cast<unsigned char>(filas & 0xFF),
                      static_cast<unsigned char>(filas >> 8)});
        for (int y = desde; y < desde + filas; ++y)
            for (int columna = 0; columna < bytes_fila; ++columna) {
                unsigned char byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = columna * 8 + bit;
                    // The leftmost dot is the highest bit. Positions past the image's edge stay 0,
                    // so the padding of the last byte prints nothing.
                    if (x < imagen.width() && qGray(imagen.pixel(x, y)) < 128)
                        byte = static_cast<unsigned char>(byte | (0x80 >> bit));
                }
                bytes.push_back(byte);
            }
    }
    return bytes;
}
