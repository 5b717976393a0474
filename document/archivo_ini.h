#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An INI file held line by line, read as QSettings reads it (quoted values and their escapes, an
// unquoted ";" starting a comment, an unquoted comma joining the parts of a list with ", ", "@@" for a
// leading "@", "%XX" and "%UXXXX" in keys, a final backslash joining the next line) and edited in place:
// a value set changes only its own line, and every other line, comment, key and section stays byte for
// byte, with its own line ending. Lines starting with "#" are comments too.
class ArchivoIni {
public:
    // `texto` is UTF-8, without a byte order mark.
    explicit ArchivoIni(std::string_view texto = {});

    // A section header without its "]", or a line that is neither a key, a comment nor blank.
    bool danado() const { return danado_; }

    // The value the last of its lines gives, as QSettings reads it, trimmed.
    std::optional<std::string> valor(std::string_view seccion, std::string_view clave) const;
    // The section's keys, each once, in the order they first appear.
    std::vector<std::string> claves(std::string_view seccion) const;

    // Rewrites the line that gives the key its value, or adds one after the section's last key (the
    // section itself at the end of the file when missing). Nothing changes when it already reads so.
    void poner(std::string_view seccion, std::string_view clave, std::string_view valor);
    // Takes out every line of the key.
    void quitar(std::string_view seccion, std::string_view clave);

    std::string texto() const;

private:
    struct Renglon {
        std::string texto; // with the lines a final backslash joined, and their endings
        std::string fin;   // "\n", "\r\n", "\r" or nothing at the file's end
    };
    struct Entrada {
        std::string seccion;
        std::string clave;
        std::size_t renglon;
    };

    void analizar();
    std::optional<std::size_t> ultima(std::string_view seccion, std::string_view clave) const;
    std::string fin_nuevo() const;

    std::vector<Renglon> renglones_;
    std::vector<Entrada> entradas_;
    // Where each section's header is, in order.
    std::vector<std::pair<std::string, std::size_t>> secciones_;
    bool danado_ = false;
};
