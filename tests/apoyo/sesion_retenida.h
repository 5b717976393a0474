#pragma once

#include <atomic>
#include <string>
#include <thread>

// Another program's session on the test server holding what a statement locks, asleep, from before the
// object is made until it is let go (`soltar`, or its end): the wait a test measures never depends on
// how quickly the test noticed the lock.
class SesionRetenida {
public:
    // `sql` takes the locks (for instance "SELECT * FROM registros FOR UPDATE").
    SesionRetenida(const std::string& ajuste, const std::string& sql);
    ~SesionRetenida();
    SesionRetenida(const SesionRetenida&) = delete;
    SesionRetenida& operator=(const SesionRetenida&) = delete;

    // Ends the session's sleep; its transaction ends and the locks go. Safe from any thread.
    void soltar();

private:
    std::string ajuste_;
    std::string nombre_;
    std::atomic<bool> suelta_ = false;
    std::jthread sesion_;
};
