#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

// Sets a variable of this process's environment while alive, and puts back what it held before.
class VariableEntorno {
public:
    VariableEntorno(std::string nombre, const std::string& valor) : nombre_(std::move(nombre))
    {
        if (const char* anterior = std::getenv(nombre_.c_str()))
            anterior_ = anterior;
        setenv(nombre_.c_str(), valor.c_str(), 1);
    }
    ~VariableEntorno()
    {
        if (anterior_)
            setenv(nombre_.c_str(), anterior_->c_str(), 1);
        else
            unsetenv(nombre_.c_str());
    }
    VariableEntorno(const VariableEntorno&) = delete;
    VariableEntorno& operator=(const VariableEntorno&) = delete;

private:
    std::string nombre_;
    std::optional<std::string> anterior_;
};
