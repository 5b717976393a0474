/*
 * Breaks the database file, the logo or the folder under a running window and checks what the user
 * is told and what is left on disk. The fixture stores one order, starts the window and waits
 * until its details are read; a test then provokes a cause, works the form's buttons and compares
 * the message label, the dialogs noted by guion and the state of midata.db. Paths are relative, so
 * each step depends on the process's working folder. The test that changes that folder goes back
 * before its mount is taken down.
 */
#include "escritorio_prueba.h"
#include "partes.h"
#include "visor_falso.h"

#include "store/sqlite/conexion.h"
#include "store/sqlite/esquema.h"

#include <QLabel>

#include <SQLiteCpp/Database.h>
#include <sys/mount.h>

#include <fstream>
#include <functional>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Which button a case of the table presses; hacer() turns it into the steps on the form.
enum class Accion { guardar, eliminar, imprimir };

// What midata.db holds: how many orders, or why it can't be read.
std::string contenido_base(const fs::path& archivo = "midata.db")
{
    // Tells a missing file from a damaged one: without this check the failed open would read as
    // "ilegible: ...".
    if (!fs::exists(archivo))
        return "no existe";
    try {
        // SQLiteCpp opens read-only by default, so looking at the file neither creates nor changes
        // it.
        SQLite::Database base(archivo.string());
        return std::to_string(base.execAndGet("SELECT count(*) FROM registros").getInt()) + " órdenes";
    } catch (const std::exception& error) {
        // SQLite reads the file's header only when it first needs it, so a text file opens without
        // complaint and fails at the count, with "file is not a database".
        return std::string("ilegible: ") + error.what();
    }
}

// A small file system of its own for the working folder, where a test can make it read-only or
// full. Mounting needs privileges a test may not have; then the case is skipped.
class Montaje {
public:
    // The options go to tmpfs as they are, for instance "size=64k". A refused mount doesn't throw;
    // it is kept in montado_, which the test has to ask before using the folder.
    explicit Montaje(const fs::path& carpeta, const char* opciones) : carpeta_(carpeta)
    {
        fs::create_directories(carpeta_);
        montado_ = mount("tmpfs", carpeta_.c_str(), "tmpfs", 0, opciones) == 0;
    }
    // MNT_DETACH takes the mount away even while a file in it is still open or it is some
    // process's working folder; a plain unmount would fail as busy.
    ~Montaje()
    {
        if (montado_)
            umount2(carpeta_.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    Montaje(const Montaje&) = delete;
    Montaje& operator=(const Montaje&) = delete;
    bool montado() const { return montado_; }
    // Remounts what is already there, so files copied in beforehand stay and can still be read.
    void solo_lectura() const { mount(nullptr, carpeta_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr); }

private:
    fs::path carpeta_;
    bool montado_ = false;
};

// Leaves each test with order 1, "Ana", in row 0 of a started window and no dialogs noted. The
// table test calls SetUp() again for every case.
class Fallos : public EscritorioPrueba {
protected:
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        // Stored before the window starts, so that the first load of the list already has it.
        guardar_orden("Ana");
        iniciar();
        // The list reads the orders' details aside after showing them; a cause provoked before that read
        // ends would be met by it too, on a line of its own.
        ASSERT_TRUE(QTest::qWaitFor([&] { return modelo->seguimiento() != nullptr; }, 10000));
        // From here on mostrados() holds only what the test itself brings about.
        guion.olvidar();
    }

    // Deleting and printing work on the order of row 0, so they choose it first. That choice reads
    // the order's details and can fail by itself, which is where a second line on standard error
    // comes from.
    void hacer(Accion accion)
    {
        switch (accion) {
        case Accion::guardar:
            nombre_entry->setText(QStringLiteral("Beto"));
            producto_entry->setText(QStringLiteral("Radio"));
            marca_entry->setText(QStringLiteral("Sony"));
            boton_guardar->click();
            break;
        case Accion::eliminar:
            elegir_fila(0);
            // The answer has to be waiting before the click, because the confirmation is asked
            // while the click is being handled.
            guion.responder(true);
            boton_eliminar->click();
            break;
        case Accion::imprimir:
            elegir_fila(0);
            boton_editar->click();
            break;
        }
    }

    // Looked up at each call, since the table test closes the window and starts another for every
    // case.
    QString mensaje() const { return widget_de<QLabel>(*escritorio, "mensaje_label")->text(); }

    // Built after the base class, whose directorio gives it its path, and before SetUp() runs.
    VisorFalso visor{directorio.ruta() / "bin"};
};

} // namespace

// Each failure that the store or the document meets: what the window says, and what the file holds
// afterwards. Nothing is reported done, the typing stays, and nothing is created where it wasn't.
TEST_F(Fallos, EachCauseIsSaidOnTheMessageLineAndTheFileKeepsWhatItHad)
{
    struct Caso {
        const char* causa;
        // Runs once the window is up and before standard error is captured, so only the action's
        // own complaints are counted.
        std::function<void()> provocar;
        Accion accion;
        QString mensaje;
        // The text contenido_base() gives after the action, such as "no existe" when the failed
        // save must not have created a new file.
        std::string base_despues;
        // Lines on standard error: one for the action, and one for the choice of its row when that cannot
        // read the order's details either.
        long lineas;
    };
    const Caso casos[] = {
        {"the database file was moved away", [] { fs::rename("midata.db", "aparte.db"); }, Accion::guardar,
         "No se guardó la orden: no se encuentra el archivo midata.db (¿se movió o se borró?).", "no existe",
         1},
        {"the file is not a database",
         [] { std::ofstream("midata.db", std::ios::trunc) << "esto no es una base de datos, sino texto"; },
         Accion::eliminar, "No se eliminó la orden: el archivo midata.db no es una base de datos válida.",
         "ilegible: file is not a database", 2},
        {"the table was remade with other columns",
         [] {
             // Write access has to be asked for, as the default is read-only. The new table puts
             // Prioridad ahead of Id but keeps a row with id 1, so the order still exists and only
             // the layout of the columns differs.
             SQLite::Database base("midata.db", SQLite::OPEN_READWRITE);
             base.exec(
                 "DROP TABLE registros; CREATE TABLE registros(Prioridad INTEGER, Id INTEGER PRIMARY "
                 "KEY, Nombre TEXT, Producto TEXT, Fecha TEXT, Marca TEXT, Falla TEXT, Reparacion TEXT, "
                 "Estado TEXT, Monto REAL); INSERT INTO registros(Id, Nombre) VALUES (1, 'Ana')");
         },
         Accion::imprimir,
         "No se imprimió la orden: la tabla de órdenes de midata.db no tiene las columnas que este programa "
         "lee.",
         "1 órdenes", 1},
        {"the logo vanished before printing", [] { fs::remove("imagenes/logo.jpg"); }, Accion::imprimir,
         "No se imprimió la orden: falta la imagen del logo o está dañada.", "1 órdenes", 1},
        {"the logo is not a picture any more",
         [] { std::ofstream("imagenes/logo.jpg", std::ios::trunc) << "\xff\xd8\xff\xe0 roto"; },
         Accion::imprimir, "No se imprimió la orden: falta la imagen del logo o está dañada.", "1 órdenes",
         1},
        {"the printed file's name is taken by a folder", [] { fs::create_directory("orden_1.pdf"); },
         Accion::imprimir,
         "No se imprimió la orden: no se pudo escribir el documento PDF (la carpeta es de solo lectura o el "
         "archivo está abierto en otro programa).",
         "1 órdenes", 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.causa);
        // The window goes before its files do, and SetUp() then builds the next case from nothing.
        cerrar();
        // Clears what earlier cases leave: the database moved to aparte.db, the folder named
        // orden_1.pdf and the spoiled logo. Names that don't exist are passed over without an
        // error.
        for (const char* resto : {"midata.db", "aparte.db", "orden_1.pdf", "imagenes"})
            fs::remove_all(resto);
        SetUp();
        caso.provocar();
        testing::internal::CaptureStderr();
        hacer(caso.accion);
        const std::string error = testing::internal::GetCapturedStderr();
        EXPECT_EQ(mensaje(), caso.mensaje);
        // Deleting has already asked its question, so only the other two actions can be held to
        // showing no box at all.
        EXPECT_TRUE(guion.mostrados().empty() || caso.accion == Accion::eliminar) << "no success box";
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), caso.lineas) << error;
        EXPECT_EQ(contenido_base(), caso.base_despues);
        // In the last case orden_1.pdf does exist, as the folder that blocks the name; what must
        // not be there is a document.
        EXPECT_FALSE(fs::exists("orden_1.pdf") && fs::is_regular_file("orden_1.pdf"));
        if (caso.accion == Accion::guardar) {
            EXPECT_EQ(nombre_entry->text(), QStringLiteral("Beto")) << "the typing stays";
        }
        // The next action starts with a clean line: "Nuevo" says only what it drops of the typing left.
        boton_nuevo->click();
        EXPECT_EQ(mensaje(), caso.accion == Accion::guardar
                                 ? QStringLiteral("Se descartaron los cambios sin guardar de la orden nueva; "
                                                  "Ctrl+Z los recupera.")
                                 : QString());
    }
}

TEST_F(Fallos, AReadOnlyOrFullFolderIsSaidInTheUsersWords)
{
    struct Caso {
        const char* causa;
        const char* opciones;
        // True remounts the folder read-only; false fills it up instead.
        bool solo_lectura;
        QString mensaje;
    };
    // 1m leaves ample room, so that being read-only is the only obstacle. 64k holds at most 16
    // blocks of 4096 bytes, so the filler soon uses it up.
    const Caso casos[] = {
        {"a read-only mount", "size=1m", true,
         "No se guardó la orden: la base de datos midata.db o su carpeta son de solo lectura."},
        {"a full disk", "size=64k", false, "No se guardó la orden: el disco está lleno."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.causa);
        Montaje montaje(directorio.ruta() / caso.causa, caso.opciones);
        // Skipping leaves the whole test, not just this case.
        if (!montaje.montado())
            GTEST_SKIP() << "no privileges to mount a file system here";
        // Copied while the mount is still writable and empty, and before the working folder
        // changes, as the source is a relative path.
        fs::copy_file("midata.db", directorio.ruta() / caso.causa / "midata.db");
        fs::current_path(directorio.ruta() / caso.causa);
        if (caso.solo_lectura) {
            montaje.solo_lectura();
        } else {
            // Whatever room is left goes to a filler file.
            std::ofstream relleno("relleno", std::ios::binary);
            // Flushing after each block takes it to the file system at once, so a full disk makes
            // the stream fail and ends the loop.
            const std::string bloque(4096, 'x');
            while (relleno.write(bloque.data(), bloque.size()))
                relleno.flush();
        }
        testing::internal::CaptureStderr();
        // A short name might fit in space the database file already has; 20000 characters make the
        // save ask for more.
        nombre_entry->setText(QString(20000, QLatin1Char('B')));
        producto_entry->setText(QStringLiteral("Radio"));
        marca_entry->setText(QStringLiteral("Sony"));
        boton_guardar->click();
        // The text isn't checked here, but the capture has to be ended before the next case can
        // start its own.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(mensaje(), caso.mensaje);
        EXPECT_TRUE(guion.mostrados().empty());
        // Reads the copy inside the mount, so it has to come before the return to the first
        // folder.
        EXPECT_EQ(contenido_base(), "1 órdenes");
        // The next case copies midata.db from here, and the mount is taken down at the end of this
        // pass.
        fs::current_path(directorio.ruta());
    }
}

TEST_F(Fallos, DeletingAnOrderDeletedMeanwhileWarnsAndReloads)
{
    elegir_fila(0);
    // The temporary connection closes at the end of the statement, so the row is gone and nothing
    // is held open when the button is pressed. The window still lists the order.
    store::sqlite::Conexion("midata.db").escribir("DELETE FROM registros");
    guion.responder(true);
    boton_eliminar->click();
    EXPECT_EQ(
        guion.mostrados(),
        (std::vector<dialogos::Mostrado>{
            {dialogos::Tipo::pregunta, "Confirmación", "¿Estás seguro de que deseas eliminar este registro?"},
            {dialogos::Tipo::advertencia, "Advertencia", "El registro ya no existe."}}));
    EXPECT_EQ(modelo->rowCount(), 0);
}

TEST_F(Fallos, ASearchLongerThanSQLiteAcceptsIsAnsweredAndTheListKept)
{
    // 40000 characters would pass a limit counted in characters, but their 80000 bytes exceed the
    // 50000 that SQLite allows a LIKE pattern by default.
    guion.responder(std::optional<QString>(QString(40000, QChar(0x00F1)))); // "ñ", two bytes each
    escritorio->buscar_cliente();
    EXPECT_EQ(modelo->rowCount(), 1);
    EXPECT_TRUE(mensaje().startsWith(QStringLiteral("No se buscó: el texto buscado es demasiado largo")));

    // 49998 one-byte letters leave two bytes below that limit, room for a wildcard at each end.
    // This search does run, and matches nothing, hence the empty list.
    guion.responder(std::optional<QString>(QString(49998, QLatin1Char('a'))));
    escritorio->buscar_cliente();
    EXPECT_EQ(modelo->rowCount(), 0) << "the longest pattern SQLite takes is still searched";
}

// Qt's decoding would drop a leading byte-order mark, and saving unchanged would store the text without it.
TEST_F(Fallos, ALeadingByteOrderMarkIsShownAndSavedBack)
{
    // 65279 is U+FEFF, the byte-order mark. Put before the amount too, it makes '5' a text that is
    // not a number.
    store::sqlite::Conexion("midata.db")
        .escribir("UPDATE registros SET nombre = char(65279) || 'Ana', monto = char(65279) || '5'");
    escritorio->cargar_registros();
    elegir_fila(0);
    EXPECT_EQ(nombre_entry->text(), QChar(0xFEFF) + QStringLiteral("Ana"));
    boton_guardar->click();
    SQLite::Database base("midata.db");
    // EFBBBF is the mark in UTF-8 and 416E61 is "Ana". The amount still being text shows that
    // saving didn't turn it into the number 5.
    EXPECT_EQ(base.execAndGet("SELECT hex(nombre) || ' ' || typeof(monto) FROM registros").getString(),
              "EFBBBF416E61 text");
}
