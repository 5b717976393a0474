#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

// Puts a stand-in for xdg-open first on PATH while alive: it writes down the folder it ran in, how
// many arguments it got and each of them, so that no real viewer opens during a test. Before that, it
// writes down where its standard input, output and error lead (Linux's /proc), one a line, and its
// environment as env(1) prints it.
class VisorFalso {
public:
    explicit VisorFalso(const std::filesystem::path& carpeta);
    ~VisorFalso();
    VisorFalso(const VisorFalso&) = delete;
    VisorFalso& operator=(const VisorFalso&) = delete;

    // The viewer starts detached, so its record comes some time after the call that started it.
    std::optional<std::string> esperar(std::chrono::milliseconds limite) const;
    std::filesystem::path registro() const { return carpeta_ / "visor.txt"; }
    std::filesystem::path registro_flujos() const { return carpeta_ / "visor_flujos.txt"; }
    std::filesystem::path registro_entorno() const { return carpeta_ / "visor_entorno.txt"; }
    // A variable of the environment the viewer got, once its record is there; none when it had none.
    std::optional<std::string> variable(const std::string& nombre) const;

private:
    std::filesystem::path carpeta_;
    std::string path_anterior_;
};
