/*
 * Holds the store's reading of amounts to SQLite's own, bit for bit. The two tables of cases state
 * what a text becomes in the amount column and what it adds to a SUM, and test both the store's
 * functions and a real in-memory SQLite against the same expected value, so a wrong expectation
 * can be told from a wrong function. The generated texts have no expected values: the two sides
 * are compared with each other. The last test goes the other way, from a random double to its text
 * and back through the column.
 */
#include "store/numeros.h"
#include "store/sqlite/esquema.h"
#include "store/suma.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace store;

namespace {

constexpr double infinito = std::numeric_limits<double>::infinity();

// SQLite itself, which the amounts' rules agree with: the program's own table, kept in memory.
class Sqlite {
public:
    // What the amount column keeps of the text bound to it, read back as the store reads it.
    Valor guardado(const std::string& texto)
    {
        // A statement that has been stepped takes no new binding until it is reset, so each method
        // resets before it binds, and the statements are prepared only once for thousands of
        // texts.
        guardar_.reset();
        // Bound as text, never as a number: turning it into a real is left to the column, which is
        // what is being tested.
        guardar_.bind(1, texto);
        guardar_.exec();
        leer_.reset();
        // The query looks under id for the rowid of the insert above, so it relies on both being
        // the same number. Earlier rows stay in the table and do no harm, as each text is read
        // from its own row.
        leer_.bind(1, base_.getLastInsertRowid());
        leer_.executeStep();
        return valor(leer_.getColumn(0));
    }

    // SUM over the text alone.
    Valor sumado(const std::string& texto)
    {
        // The parameter belongs to no column, so SUM meets the raw text and converts it by its own
        // rules: "12abc" adds 12.0 here, while guardado gives back the text "12abc".
        sumar_.reset();
        sumar_.bind(1, texto);
        sumar_.executeStep();
        return valor(sumar_.getColumn(0));
    }

private:
    // Keeps the type SQLite gave the value, since an integer 150 and a real 150.0 are different
    // results for these tests.
    static Valor valor(const SQLite::Column& columna)
    {
        if (columna.isInteger())
            return columna.getInt64();
        if (columna.isFloat())
            return columna.getDouble();
        if (columna.isText())
            return columna.getString();
        // Whatever is left, such as a NULL, becomes a default Valor.
        return {};
    }

    // Created before the statements that use its table are prepared.
    struct Base : SQLite::Database {
        Base() : SQLite::Database(":memory:", SQLite::OPEN_READWRITE) { exec(sql::crear_tabla); }
    };

    // Has to stay above the three statements: members are built in the order written, and
    // destroyed in reverse, so the statements are also gone before the database closes.
    Base base_;
    SQLite::Statement guardar_{base_, "INSERT INTO registros(monto) VALUES (?)"};
    SQLite::Statement leer_{base_, "SELECT monto FROM registros WHERE id = ?"};
    SQLite::Statement sumar_{base_, "SELECT SUM(?1)"};
};

// Equal to the last bit, so that a zero's sign or a rounding shows.
bool identicos(const Valor& a, const Valor& b)
{
    // Plain == would take -0.0 for 0.0, which the negative zero cases must tell apart. Comparing
    // bits also makes a NaN equal to itself.
    const auto* real_a = std::get_if<double>(&a);
    const auto* real_b = std::get_if<double>(&b);
    if (real_a && real_b)
        return std::bit_cast<std::uint64_t>(*real_a) == std::bit_cast<std::uint64_t>(*real_b);
    // When at least one side is not a real, the variant's own comparison is enough: it is false
    // for different types, so the integer 7 is not the real 7.0.
    return a == b;
}

// Names the type before the value; without it a failure between integer 7 and real 7 would print
// the same number twice.
std::string mostrar(const Valor& valor)
{
    std::ostringstream texto;
    // Seventeen significant digits tell any two doubles apart: 0.1 prints as 0.10000000000000001,
    // and a neighbour differing in the last bit prints differently.
    texto << std::setprecision(17);
    if (const auto* real = std::get_if<double>(&valor))
        texto << "real " << *real;
    else if (const auto* entero = std::get_if<std::int64_t>(&valor))
        texto << "integer " << *entero;
    else if (const auto* cadena = std::get_if<std::string>(&valor))
        texto << "text \"" << *cadena << '"';
    else
        texto << "null";
    return texto.str();
}

// One row of either table. The description goes into the failure message, as all rows run inside
// one test.
struct Caso {
    const char* descripcion;
    std::string texto;
    // Its type counts as much as its value: "150" is expected as 150.0 from the column but as
    // std::int64_t{150} from the sum.
    Valor esperado;
};

// Texts that look like numbers, most with enough digits and a wide enough exponent for the last bit
// to depend on how they are rounded, some with the blanks, signs and junk typed amounts carry.
std::vector<std::string> generar_textos(std::size_t cantidad)
{
    // The fixed seed gives the same texts in every run, so a disagreement can be repeated. The
    // engine's sequence is set by the standard, while that of the library's distributions is not,
    // hence the plain remainder below.
    std::mt19937_64 azar(20260315);
    // Gives 0 to caras - 1, so caras must not be zero.
    const auto tirar = [&azar](std::uint64_t caras) { return azar() % caras; };
    // Appends from none to hasta digits. None is a wanted outcome: it is how ".", "-" or an empty
    // text can arise.
    const auto digitos = [&](std::string& texto, std::uint64_t hasta) {
        for (std::uint64_t n = tirar(hasta + 1); n > 0; --n)
            texto += static_cast<char>('0' + tirar(10));
    };
    std::vector<std::string> textos;
    textos.reserve(cantidad);
    while (textos.size() < cantidad) {
        std::string texto;
        // One text in ten starts with a blank, a space or a tab with equal chance.
        if (tirar(10) == 0)
            texto += tirar(2) ? " " : "\t";
        // Of the four outcomes 0 writes a minus, 1 a plus, and 2 and 3 nothing, so half the texts
        // carry no sign.
        if (const auto signo = tirar(4); signo < 2)
            texto += signo == 0 ? '-' : '+';
        // Up to 22 digits here and 22 more after the point, to go well past the nineteenth, where
        // digits begin to be dropped.
        digitos(texto, 22);
        if (tirar(3) != 0) {
            texto += '.';
            digitos(texto, 22);
        }
        // Two texts in three get an exponent.
        if (tirar(3) != 0) {
            texto += tirar(2) ? 'e' : 'E';
            if (const auto signo = tirar(3); signo < 2)
                texto += signo == 0 ? '-' : '+';
            // One exponent in twenty is left without digits, as in "12e+". The others run from 0
            // to 399, beyond the range of a double on both sides, so infinities and zeros come up
            // too.
            if (tirar(20) != 0)
                texto += std::to_string(tirar(400));
        }
        if (tirar(10) == 0)
            texto += " ";
        // Added after the closing blank, so both "12x" and "12 x" can appear: junk keeps the text
        // out of the number column but not out of the sum.
        if (tirar(15) == 0)
            texto += "x";
        textos.push_back(std::move(texto));
    }
    return textos;
}

} // namespace

// The column turns a text into a number only when the whole of it, blanks around aside, is one;
// otherwise the text stays exactly as typed. Every number expected here is a real, even for "150".
TEST(Montos, WhatTheAmountColumnKeepsOfATypedText)
{
    // Some literals are cut in two after an escape because a hex escape takes in every hex digit
    // that follows: "\x0b" and "3" written together would be one escape, not a tab and a digit.
    const Caso casos[] = {
        {"An integer is a number", "150", 150.0},
        {"A decimal with a point is a number", "12.50", 12.5},
        {"A negative integer is a number", "-20", -20.0},
        {"A tenth is the double nearest it", "0.1", 0.1},
        {"A plus sign is allowed", "+7", 7.0},
        {"An exponent scales the number", "1e3", 1000.0},
        {"A capital E and a negative exponent are allowed", "2.5E-3", 0.0025},
        {"A blank before is skipped", " 7", 7.0},
        {"Tabs and line ends around are skipped",
         "\x09"
         "12.5 \x0d\x0a",
         12.5},
        {"A vertical tab and a form feed count as blanks",
         "\x0b"
         "3\x0c",
         3.0},
        {"A non-breaking space is no blank, so the text stays",
         "\xc2\xa0"
         "5",
         std::string("\xc2\xa0"
                     "5")},
        {"A point without decimals is a number", "5.", 5.0},
        {"Decimals without an integer part are a number", ".5", 0.5},
        {"A lone point stays text", ".", std::string(".")},
        {"An exponent without digits stays text", "1e", std::string("1e")},
        {"An exponent sign without digits stays text", "1e+", std::string("1e+")},
        {"A sign alone stays text", "-", std::string("-")},
        {"Hexadecimal stays text", "0x10", std::string("0x10")},
        {"A decimal comma stays text", "12,50", std::string("12,50")},
        {"A point between thousands reads as decimals", "15.000", 15.0},
        {"An empty text stays text", "", std::string("")},
        {"A word stays text", "doce", std::string("doce")},
        {"A number followed by letters stays text", "12abc", std::string("12abc")},
        {"Two points stay text", "1.2.3", std::string("1.2.3")},
        {"A blank inside the digits stays text", "1 000", std::string("1 000")},
        {"Arabic-Indic digits stay text", "\xd9\xa1\xd9\xa2", std::string("\xd9\xa1\xd9\xa2")},
        {"Fullwidth digits stay text", "\xef\xbc\x91\xef\xbc\x92", std::string("\xef\xbc\x91\xef\xbc\x92")},
        {"Nan stays text", "nan", std::string("nan")},
        {"Inf stays text", "inf", std::string("inf")},
        {"Minus infinity spelt out stays text", "-Infinity", std::string("-Infinity")},
        {"Past the largest double reads infinity", "1e309", infinito},
        {"A negative past the largest reads minus infinity", "-1e309", -infinito},
        {"Nines far past the largest read infinity", "9e999", infinito},
        {"An exponent of five digits reads infinity", "1e99999", infinito},
        {"The largest double reads as itself", "1.7976931348623157e308", 1.7976931348623157e+308},
        {"Just below the halfway point above the largest double reads the largest", "1.7976931348623158e308",
         1.7976931348623157e+308},
        {"Past the halfway point above the largest double", "1.7976931348623159e308", infinito},
        {"An exponent far below the smallest reads zero", "1e-400", 0.0},
        {"A negative zero loses its sign", "-0.0", 0.0},
        {"An integer negative zero loses its sign", "-0", 0.0},
        {"A negative underflow loses its sign too", "-1e-400", 0.0},
        {"The smallest normal double reads as itself", "2.2250738585072014e-308", 2.2250738585072014e-308},
        {"A denormal reads as itself", "4.9e-320", 4.9e-320},
        {"The smallest denormal reads as itself", "5e-324", 5e-324},
        {"A value near the smallest denormal written with an exponent below -341 reads zero",
         "9000000000000000001e-342", 0.0},
        {"The same value with an exponent of -341 reads a denormal", "900000000000000001e-341", 1e-323},
        {"Three times ten to the minus 324 reads the smallest denormal", "3e-324", 5e-324},
        {"Eighteen digits and a fraction read the nearest double", "123456789012345678.25",
         1.2345678901234568e+17},
        {"An integer past 2 to the 53 reads the nearest double", "9007199254740993", 9007199254740992.0},
        {"The largest 64-bit integer reads the nearest double", "9223372036854775807", 9.223372036854776e+18},
        {"One past the largest 64-bit integer reads as a real", "9223372036854775808", 9.223372036854776e+18},
        {"The smallest 64-bit integer reads the nearest double", "-9223372036854775808",
         -9.223372036854776e+18},
        {"A 30-digit integer reads a near double", "123456789012345678901234567890", 1.2345678901234568e+29},
        {"Many leading zeros are skipped", "000000000000000000000000012.5", 12.5},
        {"The 55 digits of the double nearest a tenth read that double",
         "0.1000000000000000055511151231257827021181583404541015625", 0.1},
        {"Seventeen digits read their double", "0.30000000000000004", 0.30000000000000004},
        {"Digits past the nineteenth are dropped", "97093.96731673744949840", 97093.96731673744},
        {"Scaling in long double can be a bit off the nearest double", "4.9e297", 4.8999999999999997e+297},
        {"An exponent past 307 is scaled in two steps", "6486.3651874e-301", 6.4863651873999995e-298},
        {"Leading zeros in the exponent are skipped", "1e0000000000000000000000005", 100000.0},
        {"A long fraction under a big exponent reads its value", "0.000001e310", 1e+304},
    };
    Sqlite sqlite;
    for (const Caso& caso : casos) {
        const Valor guardado = monto_guardado(caso.texto);
        // EXPECT and not ASSERT, so one failing row does not hide the rows after it.
        EXPECT_TRUE(identicos(guardado, caso.esperado))
            << caso.descripcion << ": " << mostrar(guardado) << " against " << mostrar(caso.esperado);
        const Valor en_sqlite = sqlite.guardado(caso.texto);
        EXPECT_TRUE(identicos(en_sqlite, caso.esperado))
            << caso.descripcion << ": SQLite keeps " << mostrar(en_sqlite);
    }
}

TEST(Montos, WhatTheTotalAddsForAStoredText)
{
    const Caso casos[] = {
        {"An integer adds as an integer", "150", std::int64_t{150}},
        {"Blanks around an integer still make an integer", " 7 ", std::int64_t{7}},
        {"A decimal adds as a real", "99.5", 99.5},
        {"A number followed by letters adds that number", "12abc", 12.0},
        {"A decimal comma adds the part before it", "-3,5", -3.0},
        {"Hexadecimal adds zero", "0x10", 0.0},
        {"An exponent followed by letters adds the scaled number", "1e5x", 100000.0},
        {"An exponent without digits adds the number before it", "1e", 1.0},
        {"A word adds zero", "abc", 0.0},
        {"An empty text adds zero", "", 0.0},
        {"A sign alone adds zero", "-", 0.0},
        {"A negative word adds zero", "-abc", 0.0},
        {"A point between thousands adds a real", "15.000", 15.0},
        {"One past the largest 64-bit integer adds a real", "9223372036854775808", 9.223372036854776e+18},
        {"The smallest 64-bit integer adds as an integer", "-9223372036854775808",
         std::numeric_limits<std::int64_t>::min()},
        {"A 30-digit integer adds a real", "123456789012345678901234567890", 1.2345678901234568e+29},
        {"Past the largest double adds infinity", "1e309", infinito},
        {"Minus infinity followed by letters adds minus infinity", "-1e309x", -infinito},
        {"Nan adds zero", "nan", 0.0},
        {"Inf adds zero", "inf", 0.0},
        {"A negative zero adds zero", "-0.0", 0.0},
        {"An integer negative zero adds the integer zero", "-0", std::int64_t{0}},
        {"Arabic-Indic digits add zero", "\xd9\xa1\xd9\xa2", 0.0},
        {"A non-breaking space before a number adds zero",
         "\xc2\xa0"
         "5",
         0.0},
        {"Leading blanks before a number with a unit add the number", "  12.5 pesos", 12.5},
        {"The smallest denormal with a unit adds the smallest denormal", "5e-324 pesos", 5e-324},
        {"Digits past the nineteenth are dropped before letters too", "97093.96731673744949840abc",
         97093.96731673744},
        {"Scaling in long double can be a bit off before letters too", "4.9e297 x", 4.8999999999999997e+297},
        {"Two points add the number before the second", "1.2.3", 1.2},
        {"A point then an exponent then junk adds the number", ".5e1x", 5.0},
    };
    // The views point into the strings of casos, which is constant and outlives them.
    std::vector<std::string_view> textos;
    for (const Caso& caso : casos)
        textos.push_back(caso.texto);
    // All the texts go in one call and the results are matched by position.
    const std::vector<Valor> sumados = valores_en_suma(textos);
    // Stops the test here if the sizes differ, since the loop below indexes both lists with the
    // same i.
    ASSERT_EQ(sumados.size(), textos.size());
    Sqlite sqlite;
    for (std::size_t i = 0; i < textos.size(); ++i) {
        const Caso& caso = casos[i];
        EXPECT_TRUE(identicos(sumados[i], caso.esperado))
            << caso.descripcion << ": " << mostrar(sumados[i]) << " against " << mostrar(caso.esperado);
        // Each text is summed alone: in a sum with others a single real would turn the integers
        // real and hide their type.
        const Valor en_sqlite = sqlite.sumado(caso.texto);
        EXPECT_TRUE(identicos(en_sqlite, caso.esperado))
            << caso.descripcion << ": SQLite's SUM gives " << mostrar(en_sqlite);
    }
}

TEST(Montos, GeneratedNumberLikeTextsAreKeptAndAddedAsSQLiteDoes)
{
    // Enough texts for blanks, signs, missing digits and huge exponents to meet in combinations
    // the tables do not list.
    const std::vector<std::string> textos = generar_textos(5000);
    const std::vector<Valor> sumados = valores_en_suma({textos.begin(), textos.end()});
    Sqlite sqlite;
    std::ostringstream desacuerdos;
    int cuantos = 0;
    const auto anotar = [&](const std::string& texto, const char* que, const Valor& nuestro,
                            const Valor& suyo) {
        // Counts every disagreement but writes out only the first 20, so a broken rule does not
        // flood the output and the total is still right.
        if (++cuantos <= 20)
            desacuerdos << '"' << texto << "\" " << que << ": " << mostrar(nuestro) << ", SQLite "
                        << mostrar(suyo) << '\n';
    };
    for (std::size_t i = 0; i < textos.size(); ++i) {
        const Valor guardado = monto_guardado(textos[i]);
        if (const Valor suyo = sqlite.guardado(textos[i]); !identicos(guardado, suyo))
            anotar(textos[i], "kept", guardado, suyo);
        if (const Valor suyo = sqlite.sumado(textos[i]); !identicos(sumados[i], suyo))
            anotar(textos[i], "added", sumados[i], suyo);
    }
    // One check for the whole run, with the collected examples as its message.
    EXPECT_EQ(cuantos, 0) << desacuerdos.str();
}

// The list shows an amount as `texto_numero`; saved back through the form, it must be the same double.
// Below about 1e-291 the amounts' reading divides twice and some doubles are given by no text at all.
TEST(Montos, TheTextOfAnyDoubleAbove1eMinus290IsKeptAsThatDouble)
{
    std::mt19937_64 azar(20260316);
    Sqlite sqlite;
    std::ostringstream desacuerdos;
    int cuantos = 0;
    for (int n = 0; n < 5000; ++n) {
        // Random bits taken as a double spread the numbers over all exponents and both signs,
        // where a draw between two limits would give almost only large ones.
        const double numero = std::bit_cast<double>(azar());
        // Skips NaN, the infinities, zero and the tiny numbers, a few draws in a hundred, so
        // somewhat fewer than 5000 doubles are tested.
        if (!std::isfinite(numero) || std::fabs(numero) < 1e-290)
            continue;
        const std::string texto = texto_numero(numero);
        // Goes through the real column, as a saved amount does, and not through monto_guardado.
        const Valor guardado = sqlite.guardado(texto);
        // The counter sits after &&, so it moves only on a mismatch, and goes on counting once 20
        // have been written.
        if (!identicos(guardado, numero) && ++cuantos <= 20)
            desacuerdos << std::setprecision(17) << numero << " written \"" << texto << "\" kept as "
                        << mostrar(guardado) << '\n';
    }
    EXPECT_EQ(cuantos, 0) << desacuerdos.str();
}
