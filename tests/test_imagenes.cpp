/*
 * Exercises `cargar_imagen_escalada` from three sides: exact output size, closeness to a reference
 * picture, and the error thrown for a file it cannot read. Closeness is a mean difference per
 * colour channel, held under 6.0 of 255 against Qt's smooth scaling and under 2.0 against a stored
 * Lanczos result. The helpers draw a sample, encode it or damage a file, and the fixture puts the
 * pictures in place before each test. Sizes are asserted before any comparison, because the
 * comparison walks both pictures by the dimensions of the first.
 */
#include "directorio_temporal.h"

#include "desk/ventana/imagenes.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Relative paths, resolved against the current directory each time they are used, not when they
// are defined.
const fs::path logo = "imagenes/logo.jpg";
const fs::path fondo = "imagenes/ruta_de_tu_imagen.jpg";

// Mean absolute difference between two pictures of the same size, per channel (R, G, B).
std::array<double, 3> diferencia_media(const QImage& a, const QImage& b)
{
    // RGB888 is three bytes per pixel in R, G, B order, which is what lets `i % 3` below name the
    // channel whatever format came in.
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    std::array<double, 3> suma{};
    for (int fila = 0; fila < x.height(); ++fila) {
        // Rows are fetched one by one because QImage pads each to a multiple of four bytes: 301
        // pixels take 903 bytes but occupy 904.
        const uchar* p = x.constScanLine(fila);
        const uchar* q = y.constScanLine(fila);
        for (int i = 0; i < x.width() * 3; ++i)
            suma[i % 3] += std::abs(p[i] - q[i]);
    }
    // Dividing by pixels, not bytes, gives each channel its own mean: red differences of 4 and 8
    // in a picture of two pixels give 6.0.
    for (double& canal : suma)
        canal /= static_cast<double>(x.width()) * x.height();
    return suma;
}

// A small picture with gradients and sharp colour edges, where a misplaced chroma plane would show.
QImage dibujar_muestra(int ancho, int alto)
{
    QImage muestra(ancho, alto, QImage::Format_RGB888);
    for (int y = 0; y < alto; ++y)
        for (int x = 0; x < ancho; ++x)
            muestra.setPixel(x, y, qRgb(x * 255 / ancho, y * 255 / alto, 128));
    QPainter pintor(&muestra);
    // At 301x199 the red block starts at (37, 24) and measures 100x66. Column 37 is the second of
    // a chroma pair, so the edge falls inside a subsampled block instead of on its border.
    pintor.fillRect(ancho / 8, alto / 8, ancho / 3, alto / 3, Qt::red);
    pintor.fillRect(ancho / 2, alto / 2, ancho / 3, alto / 3, Qt::blue);
    pintor.setBrush(Qt::yellow);
    pintor.drawEllipse(QPoint(ancho * 3 / 4, alto / 4), ancho / 8, alto / 8);
    return muestra;
}

// Writes `imagen` as a JPEG with the given chroma layout through TurboJPEG's own encoder.
void guardar_jpeg(const QImage& imagen, const fs::path& ruta, int submuestreo, int banderas)
{
    // The fatal assertions return from this function only, which is why it returns void and why
    // its caller goes on after a failure here.
    tjhandle compresor = tjInitCompress();
    ASSERT_NE(compresor, nullptr);
    // Null with size 0 makes TurboJPEG allocate the output itself, so the buffer has to go back
    // through `tjFree`.
    unsigned char* jpeg = nullptr;
    unsigned long tamano = 0;
    const int rc =
        tjCompress2(compresor, imagen.constBits(), imagen.width(), static_cast<int>(imagen.bytesPerLine()),
                    imagen.height(), TJPF_RGB, &jpeg, &tamano, submuestreo, 90, banderas);
    // Released before the result is checked, so a failed compression does not leak the handle. The
    // error text is then asked for with a null handle, which gives the last global error.
    tjDestroy(compresor);
    ASSERT_EQ(rc, 0) << tjGetErrorStr2(nullptr);
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when the caller reads it.
    std::ofstream(ruta, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg), static_cast<std::streamsize>(tamano));
    tjFree(jpeg);
}

void escribir(const fs::path& ruta, const std::string& contenido)
{
    std::ofstream salida(ruta, std::ios::binary);
    salida << contenido;
}

// A file that cannot be opened yields an empty string, not an error.
std::string leer(const fs::path& ruta)
{
    std::ifstream entrada(ruta, std::ios::binary);
    return {std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
}

// The format is given explicitly because the caller's path ends in .jpg, from which Qt would
// otherwise choose the encoder.
void guardar_png(const fs::path& ruta)
{
    QImage imagen(64, 48, QImage::Format_RGB32);
    imagen.fill(Qt::darkCyan);
    ASSERT_TRUE(imagen.save(QString::fromStdString(ruta.string()), "PNG"));
}

class Imagenes : public testing::Test {
protected:
    void SetUp() override { copiar_imagenes(); }

    // Built with the fixture, hence before `SetUp` copies the pictures, and fresh for each test.
    DirectorioTemporal directorio;
};

} // namespace

TEST_F(Imagenes, ScalesToExactlyTheAskedSizeWhateverTheProportions)
{
    struct Caso {
        fs::path archivo;
        int ancho;
        int alto;
    };
    const Caso casos[] = {
        {logo, 40, 40},      // the window's logo
        {fondo, 1000, 600},  // the background at the window's first size
        {fondo, 1, 1},       // far below the decoder's smallest reduction
        {fondo, 1237, 731},  // widths that are no multiple of the planes' alignment
        {fondo, 2000, 1200}, // larger than stored: nothing left for the decoder to reduce
        {fondo, 333, 777},   // taller than wide, from a wide picture
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.archivo.string() + " " + std::to_string(caso.ancho) + "x" +
                     std::to_string(caso.alto));
        const QImage imagen = cargar_imagen_escalada(caso.archivo, caso.ancho, caso.alto);
        // Fatal, since a smaller result would send `diferencia_media` past the end of a row or
        // picture; it also skips the remaining cases.
        ASSERT_EQ(imagen.size(), QSize(caso.ancho, caso.alto));

        // Against Qt's own smooth scaling: a shifted row, a swapped channel or a skewed stride would
        // stand out far beyond what two good filters differ by.
        const QImage qt = QImage(QString::fromStdString(caso.archivo.string()))
                              .scaled(caso.ancho, caso.alto, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (const double canal : diferencia_media(imagen, qt))
            EXPECT_LE(canal, 6.0);
    }
}

TEST_F(Imagenes, ReadsEveryChromaLayoutAtOddSizes)
{
    struct Caso {
        const char* que;
        int submuestreo;
        int banderas;
    };
    const Caso casos[] = {
        {"4:4:4", TJSAMP_444, 0},
        {"4:2:2", TJSAMP_422, 0},
        {"4:2:0", TJSAMP_420, 0},
        {"4:4:0", TJSAMP_440, 0},
        {"4:1:1", TJSAMP_411, 0},
        {"grey", TJSAMP_GRAY, 0},
        {"progressive 4:2:0", TJSAMP_420, TJFLAG_PROGRESSIVE},
    };
    // Odd sizes: the chroma planes cover a pixel more than the picture, which must not show.
    const QImage muestra = dibujar_muestra(301, 199);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        const fs::path ruta = "muestra.jpg";
        guardar_jpeg(muestra, ruta, caso.submuestreo, caso.banderas);
        // The reference is the decoded JPEG, not `muestra`: compression loss, and the colour
        // dropped by the grey case, are then the same on both sides and only decoding and scaling
        // are compared.
        const QImage leida(QString::fromStdString(ruta.string()));
        ASSERT_FALSE(leida.isNull());
        // Full size, then about a half and a quarter. 150 is just under half of 301 while 100 is
        // just over half of 199, so the two axes fall on opposite sides of a factor of two.
        for (const QSize tamano : {QSize(301, 199), QSize(150, 100), QSize(80, 50)}) {
            const QImage imagen = cargar_imagen_escalada(ruta, tamano.width(), tamano.height());
            ASSERT_EQ(imagen.size(), tamano);
            const QImage qt = leida.scaled(tamano, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            for (const double canal : diferencia_media(imagen, qt))
                EXPECT_LE(canal, 6.0) << tamano.width() << "x" << tamano.height();
        }
    }
}

TEST_F(Imagenes, BackgroundMatchesPillowsLanczos)
{
    // Made once by scripts/referencia_lanczos from the shipped background.
    const QImage referencia(
        QString::fromStdString((carpeta_fuentes() / "tests/datos/fondo_1000x600_lanczos.png").string()));
    // Also catches a reference that could not be loaded, as a null QImage measures 0x0.
    ASSERT_EQ(referencia.size(), QSize(1000, 600));
    const QImage imagen = cargar_imagen_escalada(fondo, 1000, 600);
    ASSERT_EQ(imagen.size(), referencia.size());
    const auto diferencia = diferencia_media(imagen, referencia);
    for (int canal = 0; canal < 3; ++canal)
        EXPECT_LE(diferencia[canal], 2.0) << "canal "
                                          << "RGB"[canal];
}

TEST_F(Imagenes, UnreadableFileThrowsOneLineNamingIt)
{
    struct Caso {
        const char* que;
        std::function<void(const fs::path&)> preparar;
    };
    // Read once, before the loop; the truncating case captures it by reference.
    const std::string jpeg = leer(fondo);
    const Caso casos[] = {
        {"missing", [](const fs::path&) {}},
        {"empty", [](const fs::path& ruta) { escribir(ruta, ""); }},
        {"first half of a JPEG",
         [&](const fs::path& ruta) { escribir(ruta, jpeg.substr(0, jpeg.size() / 2)); }},
        {"plain text", [](const fs::path& ruta) { escribir(ruta, "esto no es una imagen\n"); }},
        {"a PNG", guardar_png},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        const fs::path ruta = "imagenes/dañada.jpg";
        // Each case starts with no file, whatever the one before left; removing a missing file is
        // not an error.
        fs::remove(ruta);
        caso.preparar(ruta);
        try {
            cargar_imagen_escalada(ruta, 100, 60);
            // Reached only when the call returns normally. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            const std::string mensaje = error.what();
            EXPECT_NE(mensaje.find(ruta.string()), std::string::npos) << mensaje;
            EXPECT_EQ(mensaje.find('\n'), std::string::npos) << mensaje;
        }
    }
}
