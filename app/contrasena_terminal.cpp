#include "contrasena_terminal.h"

#include <iostream>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// Turns the terminal's echo off while it lives, and back on however the read ends.
class SinEco {
public:
    SinEco()
    {
#ifdef _WIN32
        entrada_ = GetStdHandle(STD_INPUT_HANDLE);
        activo_ = GetConsoleMode(entrada_, &modo_) &&
                  SetConsoleMode(entrada_, modo_ & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
#else
        activo_ = tcgetattr(STDIN_FILENO, &modo_) == 0;
        if (activo_) {
            termios sin_eco = modo_;
            sin_eco.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // Typing that came before the question is kept: a fast typist or a script may answer at once.
            activo_ = tcsetattr(STDIN_FILENO, TCSANOW, &sin_eco) == 0;
        }
#endif
    }
    ~SinEco()
    {
        if (!activo_)
            return;
#ifdef _WIN32
        SetConsoleMode(entrada_, modo_);
#else
        tcsetattr(STDIN_FILENO, TCSANOW, &modo_);
#endif
    }
    SinEco(const SinEco&) = delete;
    SinEco& operator=(const SinEco&) = delete;

private:
    bool activo_ = false;
#ifdef _WIN32
    HANDLE entrada_;
    DWORD modo_ = 0;
#else
    termios modo_{};
#endif
};

bool es_terminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stdin));
#else
    return isatty(STDIN_FILENO);
#endif
}

} // namespace

std::optional<std::string> leer_contrasena_terminal(const std::string& pregunta, std::ostream& salida)
{
    if (!es_terminal())
        return std::nullopt;
    std::string linea;
    bool leida = false;
    {
        // Off before the question shows, so that nothing typed after it is ever echoed.
        const SinEco sin_eco;
        salida << pregunta << std::flush;
        leida = static_cast<bool>(std::getline(std::cin, linea));
    }
    // The Enter typed was not shown either.
    salida << std::endl;
    if (!leida)
        return std::nullopt;
    if (!linea.empty() && linea.back() == '\r')
        linea.pop_back();
    return linea;
}
