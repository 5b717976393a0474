/*
 * Checks how an order's phones, mail address and template become a WhatsApp or mail link. The
 * earlier tests take the steps one at a time: phone reading by country, the country taken from a
 * locale, the two link builders, the address check and the filling of templates. The last test
 * runs them joined through preparar_aviso, from an order's data to the link, the destination shown
 * and the reason a phone or mail was passed over. The link tests share one list of awkward texts
 * and read each link back with Qt, so a mistake in the encoder is not repeated by its own decoder.
 */
#include "contacto/aviso.h"
#include "contacto/enlaces.h"
#include "contacto/paises.h"
#include "contacto/plantillas.h"
#include "contacto/telefono.h"

#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace contacto;

namespace {

// The real libphonenumber, through the module the program loads.
TEST(Contacto, PhonesAreReadForWhatsAppByTheWorkshopsCountry)
{
    // One row is a number as typed at a workshop of the country pais. Whether digitos is empty
    // decides what the row expects, and with it how the last field is read.
    struct Caso {
        const char* que;
        const char* pais;
        const char* escrito;
        const char* digitos; // empty when refused
        // For an accepted number this is the form to show, and an empty text means the row does
        // not check it. For a refused number it is the exact reason.
        const char* motivo_o_mostrado;
    };
    // The hint about the 15 belongs to Argentine landlines: the Spanish and Colombian landline
    // rows expect the same reason without it.
    const char* fijo_ar = "es un teléfono fijo: no recibe WhatsApp (si es un celular, anótelo con el 15)";
    // The first row shows the change at work: "11 15-2233-4455" loses its 15, gains 54 and 9 in
    // front and becomes 5491122334455, while the shown form keeps the 15 and gets a leading 0. The
    // same subscriber typed in several ways has to end in the same digits.
    const Caso casos[] = {
        {"an Argentine mobile with its 15 shows as dialled", "AR", "11 15-2233-4455", "5491122334455",
         "011 15-2233-4455"},
        {"an Argentine mobile with 0 and 15", "AR", "011 15 2233-4455", "5491122334455", "011 15-2233-4455"},
        {"an Argentine mobile with the 9 and no 0", "AR", "9 11 2233 4455", "5491122334455", ""},
        {"an Argentine mobile with +54 9", "AR", "+54 9 11 2233 4455", "5491122334455", ""},
        {"an Argentine mobile with +54 and 15 but no 9", "AR", "+54 11 15 2233 4455", "5491122334455", ""},
        {"an Argentine mobile with 54 and no +", "AR", "5491122334455", "5491122334455", ""},
        {"a mobile of Córdoba with 0 and 15", "AR", "0351 15 512-3456", "5493515123456", "0351 15-512-3456"},
        {"a label before the number is no harm", "AR", "Cel.: 11 15 2233 4455", "5491122334455", ""},
        {"an Argentine number without 15 or 9 is libphonenumber's fixed line", "AR", "11 2233 4455", "",
         fijo_ar},
        {"with 011 and without 15 as well", "AR", "011 2233-4455", "", fijo_ar},
        {"a number without its area code", "AR", "4567-8901", "", "no tiene código de área"},
        {"a mobile without its area code is no number", "AR", "15 2233 4455", "",
         "no es un número válido de Argentina"},
        {"too few digits", "AR", "1234", "", "no es un número válido de Argentina"},
        {"a free number", "AR", "0800-333-1234", "", "es un número gratuito: no recibe WhatsApp"},
        {"a Spanish mobile typed with +34 at an Argentine workshop", "AR", "+34 612 345 678", "34612345678",
         "+34 612 34 56 78"},
        {"a Spanish mobile typed with Argentina's 00", "AR", "0034 612 345 678", "34612345678", ""},
        {"a country code no country has", "AR", "+999 1234 5678", "",
         "tiene un código de país que no existe"},
        {"nothing typed", "AR", "", "", "falta el número"},
        {"only blanks", "AR", "   ", "", "falta el número"},
        {"only letters", "AR", "no tiene", "", "no es un número de teléfono"},
        {"letters among the digits are not read as a keypad's", "AR", "11 15 2233 CASA", "",
         "tiene letras entre los números"},
        {"a Mexican mobile", "MX", "55 1234 5678", "525512345678", "55 1234 5678"},
        {"a Mexican mobile with the 1 of before 2019 loses it", "MX", "+52 1 55 1234 5678", "525512345678",
         ""},
        {"a Mexican mobile with the old 044", "MX", "044 55 1234 5678", "525512345678", ""},
        {"a Spanish mobile", "ES", "612 345 678", "34612345678", "612 34 56 78"},
        {"a Spanish mobile starting with 7", "ES", "712 345 678", "34712345678", ""},
        {"a Spanish landline", "ES", "912 345 678", "", "es un teléfono fijo: no recibe WhatsApp"},
        {"an Argentine mobile at a Spanish workshop is another country's", "ES", "+54 9 11 2233 4455",
         "5491122334455", "+54 9 11 2233-4455"},
        {"a Chilean mobile", "CL", "9 8765 4321", "56987654321", ""},
        {"a Chilean mobile with +56", "CL", "+56 9 8765 4321", "56987654321", ""},
        {"a Colombian mobile", "CO", "300 123 4567", "573001234567", ""},
        {"a Colombian landline", "CO", "601 234 5678", "", "es un teléfono fijo: no recibe WhatsApp"},
        {"a Peruvian mobile", "PE", "912 345 678", "51912345678", ""},
        {"an Uruguayan mobile", "UY", "094 123 456", "59894123456", ""},
        {"a Venezuelan mobile", "VE", "0412-123-4567", "584121234567", ""},
        {"a Dominican number, fixed or mobile alike, counts as mobile", "DO", "809 234 5678", "18092345678",
         ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        const NumeroWhatsApp numero = leer_para_whatsapp(caso.escrito, caso.pais);
        EXPECT_EQ(numero.digitos, caso.digitos) << numero.motivo;
        // valido() and digitos have to tell the same story: a row with empty digits expects a
        // refusal.
        EXPECT_EQ(numero.valido(), *caso.digitos != '\0');
        // The branch follows the result, not the row. If the two disagree the line above has
        // failed already, and a second failure below may only come from reading the last field in
        // the wrong sense.
        if (numero.valido()) {
            EXPECT_EQ(numero.motivo, "");
            if (*caso.motivo_o_mostrado != '\0') {
                EXPECT_EQ(numero.mostrado, caso.motivo_o_mostrado);
                // mostrar_telefono starts from the typed text again, so it must reach the same
                // form as the number read above.
                EXPECT_EQ(mostrar_telefono(caso.escrito, caso.pais), caso.motivo_o_mostrado);
            }
        } else {
            EXPECT_EQ(numero.motivo, caso.motivo_o_mostrado);
        }
    }
}

// The territory is found before a codeset or an "@" part, after "_" or "-", and in lower case too:
// "es_co.utf8" gives CO. A locale without a usable territory gives AR, and so do GB and FR here,
// while US stays US.
TEST(Contacto, TheCountryComesFromTheLocalesTerritory)
{
    const std::pair<const char*, const char*> casos[] = {
        {"es_AR.UTF-8", "AR"}, {"es_MX", "MX"},      {"es-CL", "CL"},
        {"es_ES@euro", "ES"},  {"es_co.utf8", "CO"}, {"en_US", "US"},
        {"C", "AR"},           {"POSIX", "AR"},      {"", "AR"},
        {"es", "AR"},          {"es_419", "AR"},     {"en_GB.UTF-8", "AR"},
        {"fr_FR", "AR"},
    };
    for (const auto& [locale, pais] : casos)
        EXPECT_EQ(pais_de_locale(locale), pais) << locale;

    for (const char* codigo :
         {"AR", "MX", "ES", "CL", "CO", "PE", "UY", "VE", "EC", "BO", "PY", "CR", "GT", "DO"}) {
        // Kept in a variable so that begin and end below belong to the same list.
        const auto ofrecidos = paises();
        EXPECT_TRUE(std::any_of(ofrecidos.begin(), ofrecidos.end(), [&](const Pais& pais) {
            // The std::string makes this a comparison of texts, not of two pointers.
            return std::string(pais.codigo) == codigo;
        })) << codigo;
        // nombre_pais hands back the code itself when it has no name for it, as FR shows below, so
        // a result equal to the code means the name is absent.
        EXPECT_NE(nombre_pais(codigo), codigo);
    }
    EXPECT_EQ(nombre_pais("ES"), "España");
    EXPECT_EQ(nombre_pais("FR"), "FR");
}

// Texts a client's message may hold; each must come back whole from the link, read by Qt's own decoder.
const std::vector<std::string> textos_dificiles = {
    "Hola Ana, tu equipo está listo. Total: $15.000,50",
    "Peña & Cía. #12 + 3 = 15? 100% listo; a/b",
    "línea uno\nlínea dos\r\nlínea tres\rfin",
    "emoji 🔧📱 y ñandú",
    "&text=otro&subject=x#fragmento",
    "  espacios  al borde  ",
};

// Builds the text a link should give back: each line end of any kind becomes fin. With a space as
// fin, "uno\ndos\r\ntres\rfin" becomes "uno dos tres fin".
std::string con_fines(std::string texto, const std::string& fin)
{
    std::string salida;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '\r' || texto[i] == '\n') {
            salida += fin;
            // A "\r\n" pair is one line end, so its second half is skipped; otherwise fin would be
            // added twice. The length is tested first, for a text that ends in "\r".
            if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n')
                ++i;
        } else {
            salida += texto[i];
        }
    }
    return salida;
}

// True when nothing is left that should have been percent-encoded: no blanks, control characters,
// letters past ASCII or any of the listed signs. "%" passes, since the escapes themselves use it.
bool solo_ascii_de_url(const std::string& url)
{
    return std::all_of(url.begin(), url.end(), [](char letra) {
        // Bytes of a UTF-8 letter fail here whether char is signed or not: they are below zero in
        // one case and above 0x7F in the other.
        return letra > 0x20 && letra < 0x7F &&
               std::string_view("\"<>\\^`{|} ").find(letra) == std::string_view::npos;
    });
}

// Undoes the percent escapes. QUrlQuery leaves a "+" as it is, so a space sent as "+" would come
// back as a plus sign and fail the comparison.
QString leer_item(const QUrl& url, const char* clave)
{
    return QUrlQuery(url).queryItemValue(QString::fromLatin1(clave), QUrl::FullyDecoded);
}

TEST(Contacto, TheWhatsAppLinkCarriesTheTextWhole)
{
    for (const std::string& texto : textos_dificiles) {
        SCOPED_TRACE(texto);
        const std::string enlace = enlace_whatsapp("5491122334455", texto);
        ASSERT_TRUE(enlace.starts_with("https://wa.me/5491122334455?text=")) << enlace;
        EXPECT_TRUE(solo_ascii_de_url(enlace)) << enlace;
        // StrictMode makes Qt reject a badly encoded link; the tolerant mode would repair it and
        // hide the mistake.
        const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(enlace), QUrl::StrictMode);
        ASSERT_TRUE(url.isValid()) << url.errorString().toStdString();
        EXPECT_EQ(url.host(), QStringLiteral("wa.me"));
        EXPECT_EQ(url.path(), QStringLiteral("/5491122334455"));
        // An unescaped "#" in the text would start a fragment and an unescaped "&" a second item.
        // The text "&text=otro&subject=x#fragmento" tries both.
        EXPECT_FALSE(url.hasFragment());
        EXPECT_EQ(QUrlQuery(url).queryItems().size(), 1);
        EXPECT_EQ(leer_item(url, "text").toStdString(), con_fines(texto, "\n"));
    }
}

TEST(Contacto, TheMailLinkCarriesSubjectAndBodyWholeWithCrlfLineEnds)
{
    for (const std::string& texto : textos_dificiles) {
        SCOPED_TRACE(texto);
        // The blanks around the address must be gone from the link while its "+" stays as written.
        // The same text serves as subject and body, since their line ends are treated differently.
        const std::string enlace = enlace_correo(" ana.perez+taller@correo.example.com ", texto, texto);
        ASSERT_TRUE(enlace.starts_with("mailto:ana.perez+taller@correo.example.com?subject=")) << enlace;
        EXPECT_TRUE(solo_ascii_de_url(enlace)) << enlace;
        const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(enlace), QUrl::StrictMode);
        ASSERT_TRUE(url.isValid()) << url.errorString().toStdString();
        EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(url.path(), QStringLiteral("ana.perez+taller@correo.example.com"));
        EXPECT_FALSE(url.hasFragment());
        EXPECT_EQ(QUrlQuery(url).queryItems().size(), 2);
        // A subject is a single line, so each line end in it comes back as one space, where the
        // body gets "\r\n".
        EXPECT_EQ(leer_item(url, "subject").toStdString(), con_fines(texto, " "));
        EXPECT_EQ(leer_item(url, "body").toStdString(), con_fines(texto, "\r\n"));
    }
}

TEST(Contacto, AnAddressThatCouldAddRecipientsOrHeadersIsRefused)
{
    // Some of these hold signs that mean something in a mailto link, such as "?", "&", "#" and
    // "%"; others hold separators of recipients or line ends that could begin a header. The rest
    // are malformed, like "ana@gmail", whose domain has no dot.
    const char* rechazadas[] = {
        "ana@correo.com?cc=otro@correo.com",
        "ana@correo.com&body=otro",
        "ana@correo.com\r\nBcc: otro@correo.com",
        "ana@correo.com\nx",
        "ana@correo.com, otro@correo.com",
        "ana@correo.com;otro@correo.com",
        "Ana <ana@correo.com>",
        "ana@correo.com#x",
        "ana%40correo.com",
        "ana @correo.com",
        "\"ana\"@correo.com",
        "josé@correo.com",
        "ana@gmail",
        "ana@@correo.com",
        "ana@correo..com",
        ".ana@correo.com",
        "@correo.com",
        "ana@",
        "ana",
        "",
    };
    for (const char* direccion : rechazadas) {
        EXPECT_FALSE(es_correo_valido(direccion)) << direccion;
        // The link builder makes the check itself: a refused address gives an empty link, even if
        // the caller did not ask es_correo_valido first.
        EXPECT_EQ(enlace_correo(direccion, "a", "b"), "") << direccion;
    }
    for (const char* direccion : {"ana@correo.com", "ana.perez+taller@mail.correo.com.ar", "o'brien@x-y.com"})
        EXPECT_TRUE(es_correo_valido(direccion)) << direccion;
}

TEST(Contacto, TemplatesFillTheirFieldsOnce)
{
    // The client's name looks like a field on purpose. If filled text were scanned again, "Ana
    // {orden}" would turn into "Ana 12".
    const Campos campos{"Ana {orden}", "12", "Celular", "Samsung", "$15000.00", "Taller Sur", "11 4444-5555"};
    struct Caso {
        const char* que;
        const char* plantilla;
        Campos campos;
        const char* lleno;
    };
    Campos sin_marca = campos;
    sin_marca.marca.clear();
    // The rows with sin_marca are about spaces: dropping just {marca} from "tu {producto} {marca}
    // (orden" would leave two in a row, so one goes with it.
    const Caso casos[] = {
        {"every field", "{cliente}|{orden}|{producto}|{marca}|{monto}|{taller}|{telefono_taller}", campos,
         "Ana {orden}|12|Celular|Samsung|$15000.00|Taller Sur|11 4444-5555"},
        {"braces in the client's name are not read again", "Hola {cliente}.", campos, "Hola Ana {orden}."},
        {"an unknown field stays as written", "Hola {nombre} {Cliente} {cliente", campos,
         "Hola {nombre} {Cliente} {cliente"},
        {"doubled braces keep the outer ones", "{{orden}}", campos, "{12}"},
        {"an empty field takes one space along", "tu {producto} {marca} (orden #{orden})", sin_marca,
         "tu Celular (orden #12)"},
        {"an empty field at the end takes the space before it", "Marca: {marca}", sin_marca, "Marca:"},
        {"lines stay", "Hola {cliente}\n\nTotal: {monto}", campos, "Hola Ana {orden}\n\nTotal: $15000.00"},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(llenar_plantilla(caso.plantilla, caso.campos), caso.lleno) << caso.que;

    // One status has its own text, one has an empty text and REVISADO has none. The last two must
    // both fall back to the default.
    const Plantillas propias{{"REPARADO", "Listo, {cliente}."}, {"ENTREGADO", ""}};
    EXPECT_EQ(plantilla_para(propias, "REPARADO"), "Listo, {cliente}.");
    EXPECT_EQ(plantilla_para(propias, "ENTREGADO"), plantilla_predeterminada("ENTREGADO"));
    EXPECT_EQ(plantilla_para(propias, "REVISADO"), plantilla_predeterminada("REVISADO"));
    // Comparing with the default proves little if the default itself is empty, so one is checked
    // for having text.
    EXPECT_NE(plantilla_predeterminada("EN ESPERA"), "");
    // Every default names the client and the order, and leaves no field unfilled.
    const Campos sencillos{"Ana", "12", "Celular", "Samsung", "$100", "Taller Sur", ""};
    for (const PlantillaEstado& plantilla : plantillas_predeterminadas) {
        const std::string lleno = llenar_plantilla(plantilla.texto, sencillos);
        // A brace can only come from the template, as no value in sencillos holds one. That is why
        // campos, whose client has braces, is not used here.
        EXPECT_EQ(lleno.find('{'), std::string::npos) << lleno;
        EXPECT_NE(lleno.find("Hola Ana"), std::string::npos) << lleno;
        EXPECT_NE(lleno.find("#12"), std::string::npos) << lleno;
    }
}

TEST(Contacto, TheNoticeGoesByTheFirstPhoneWhatsAppTakesElseByMailElseSaysWhy)
{
    struct Caso {
        const char* que;
        const char* telefono;
        const char* telefono2;
        const char* correo;
        Mensaje::Via via;
        const char* inicio_url;
        const char* destino;
        const char* motivo;
    };
    // A reason is given whenever the first choice failed and no later phone served, even if the
    // mail did: the landline with a mail has one, the landline followed by a mobile has none.
    const Caso casos[] = {
        {"a mobile", "11 15 2233 4455", "", "ana@correo.com", Mensaje::Via::whatsapp,
         "https://wa.me/5491122334455?text=Hola%20Ana", "011 15-2233-4455", ""},
        {"a landline first, a mobile second", "011 4567-8901", "+34 612 345 678", "", Mensaje::Via::whatsapp,
         "https://wa.me/34612345678?text=", "+34 612 34 56 78", ""},
        {"a landline and a mail", "011 4567-8901", "", " ana@correo.com ", Mensaje::Via::correo,
         "mailto:ana@correo.com?subject=Taller%20Sur%3A%20tu%20orden%20%2312&body=Hola%20Ana",
         "ana@correo.com",
         "el teléfono «011 4567-8901» es un teléfono fijo: no recibe WhatsApp (si es un celular, anótelo con "
         "el "
         "15)"},
        {"a landline and nothing else", "011 4567-8901", "", "", Mensaje::Via::ninguna, "", "",
         "el teléfono «011 4567-8901» es un teléfono fijo: no recibe WhatsApp (si es un celular, anótelo con "
         "el "
         "15), y la orden no tiene correo"},
        {"two bad phones and a bad mail", "abc", "1234", "ana@correo.com?bcc=x@y.com", Mensaje::Via::ninguna,
         "", "",
         "el teléfono «abc» no es un número de teléfono; el teléfono «1234» no es un número válido de "
         "Argentina; el correo «ana@correo.com?bcc=x@y.com» no es una dirección válida"},
        {"nothing at all", " ", "", "", Mensaje::Via::ninguna, "", "",
         "la orden no tiene teléfono ni correo del cliente"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        // The fields are filled by position and all of them are texts, so two swapped values would
        // still compile.
        const DatosAviso datos{"REPARADO", "Ana",         "12",           "Celular",  "Samsung",
                               "$100",     caso.telefono, caso.telefono2, caso.correo};
        // With default settings phones are read as Argentine and the built-in REPARADO text is
        // used; the expected values depend on both.
        const Mensaje mensaje = preparar_aviso(datos, "Taller Sur", AjustesAviso{});
        EXPECT_EQ(mensaje.via, caso.via);
        EXPECT_TRUE(mensaje.url.starts_with(caso.inicio_url)) << mensaje.url;
        // The prefix check above passes with an empty inicio_url whatever the link is, so the rows
        // without a way to send need this one.
        EXPECT_EQ(mensaje.url.empty(), caso.via == Mensaje::Via::ninguna);
        EXPECT_EQ(mensaje.destino, caso.destino);
        EXPECT_EQ(mensaje.motivo, caso.motivo);
        // The text is ready in every row, also where no phone or mail can take it.
        EXPECT_EQ(mensaje.texto,
                  "Hola Ana, la reparación de tu Celular Samsung (orden #12) está terminada: ya se "
                  "puede retirar en Taller Sur. Total: $100.");
    }

    // Own settings have to reach each step: ES makes "612 345 678" a mobile with 34 in front, and
    // the workshop's phone and the template come from here too.
    AjustesAviso propios;
    propios.pais = "ES";
    propios.telefono_taller = "91 123 45 67";
    propios.plantillas["REPARADO"] = "Listo, {cliente}. Llama al {telefono_taller}.";
    const Mensaje espanol =
        preparar_aviso({"REPARADO", "Ana", "7", "", "", "", "612 345 678", "", ""}, "", propios);
    EXPECT_EQ(espanol.texto, "Listo, Ana. Llama al 91 123 45 67.");
    EXPECT_EQ(espanol.url,
              "https://wa.me/34612345678?text=Listo%2C%20Ana.%20Llama%20al%2091%20123%2045%2067.");
}

} // namespace
