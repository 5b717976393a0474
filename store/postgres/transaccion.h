#pragma once

namespace store::postgres {

class Conexion;

// One transaction on a connection: begun when made, rolled back when it goes without `confirmar` (a
// failure or a stop midway), so that its locks go now rather than when the connection is closed.
class Transaccion {
public:
    // `inicio` is the statement that begins it ("BEGIN", or a read's isolation level).
    explicit Transaccion(Conexion& conexion, const char* inicio = "BEGIN");
    ~Transaccion();
    Transaccion(const Transaccion&) = delete;
    Transaccion& operator=(const Transaccion&) = delete;

    // Commits. A stop asked for until here (`Conexion::interrumpir_con`) undoes it instead
    // (LecturaInterrumpida); none reaches the commit itself, so that what the caller is told is what was
    // stored.
    void confirmar();

private:
    Conexion& conexion_;
    bool confirmada_ = false;
};

} // namespace store::postgres
