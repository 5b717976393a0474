#pragma once

// Every statement the program runs against a PostgreSQL database. Values are always bound ($1, $2...).
namespace store::postgres::sql {

// The orders, with the amount kept as typed: `monto` when it reads as a number, `monto_texto` otherwise
// (never both), and `monto_suma`, what the total adds for it, worked out by the program itself so that
// both backends total alike. Another program writing `monto` alone gets its `monto_suma` from it.
// `version` moves with every update, and every committed write moves the counter in
// `registros_cambios` and notifies the channel "registros" with the order's Id.
inline constexpr const char* crear_tablas = R"sql(
CREATE TABLE registros (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    nombre text,
    producto text,
    fecha text,
    marca text,
    falla text,
    reparacion text,
    estado text,
    monto double precision,
    monto_texto text,
    monto_suma double precision,
    version integer NOT NULL DEFAULT 1,
    CHECK (monto IS NULL OR monto_texto IS NULL)
);
CREATE TABLE registros_cambios (
    unica boolean PRIMARY KEY DEFAULT true CHECK (unica),
    cuenta bigint NOT NULL DEFAULT 0
);
INSERT INTO registros_cambios DEFAULT VALUES;
CREATE TABLE IF NOT EXISTS taller (
    unica boolean PRIMARY KEY DEFAULT true CHECK (unica),
    nombre text,
    linea1 text,
    linea2 text,
    linea3 text,
    condiciones text
);
CREATE OR REPLACE FUNCTION registros_preparar() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.monto IS NOT NULL THEN
        NEW.monto_texto := NULL;
        NEW.monto_suma := NEW.monto;
    ELSIF NEW.monto_texto IS NULL THEN
        NEW.monto_suma := NULL;
    END IF;
    IF TG_OP = 'UPDATE' THEN
        NEW.version := OLD.version + 1;
    END IF;
    RETURN NEW;
END
$$;
CREATE OR REPLACE FUNCTION registros_avisar() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        PERFORM pg_notify('registros', OLD.id::text);
    ELSE
        PERFORM pg_notify('registros', NEW.id::text);
    END IF;
    RETURN NULL;
END
$$;
CREATE OR REPLACE FUNCTION registros_contar_cambio() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE registros_cambios SET cuenta = cuenta + 1;
    RETURN NULL;
END
$$;
CREATE TRIGGER registros_preparar BEFORE INSERT OR UPDATE ON registros
    FOR EACH ROW EXECUTE FUNCTION registros_preparar();
CREATE TRIGGER registros_avisar AFTER INSERT OR UPDATE OR DELETE ON registros
    FOR EACH ROW EXECUTE FUNCTION registros_avisar();
CREATE TRIGGER registros_contar_cambio AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON registros
    FOR EACH STATEMENT EXECUTE FUNCTION registros_contar_cambio();
)sql";

// Two programs making the store at once: the second waits, then finds it made.
inline constexpr const char* esperar_creacion = "SELECT pg_advisory_xact_lock(hashtext('bruvela registros'))";
inline constexpr const char* existe_tabla = "SELECT (to_regclass('registros') IS NOT NULL)::text";

// The columns a listing reads, by position as `store::Posicion` numbers them, then the amount's text and
// the version. The version rides with every listed row rather than being read when an order is chosen:
// it must be the version of the very values the desk shows, and one read later could be newer than them,
// so that a change made in between would be saved over unseen.
#define BRUVELA_COLUMNAS "id, nombre, producto, fecha, marca, falla, reparacion, estado, monto, monto_texto"
#define BRUVELA_LEIDAS BRUVELA_COLUMNAS ", version::bigint"
inline constexpr const char* columnas_leidas = BRUVELA_LEIDAS;
inline constexpr int columna_monto_texto = 9;
inline constexpr int columna_version = 10;

inline constexpr const char* buscar_por_id = "SELECT " BRUVELA_LEIDAS " FROM registros WHERE id = $1";
#undef BRUVELA_LEIDAS
inline constexpr const char* comprobar =
    "SELECT " BRUVELA_COLUMNAS ", monto_suma, version FROM registros LIMIT 0";
#undef BRUVELA_COLUMNAS

inline constexpr const char* insertar =
    "INSERT INTO registros (fecha, nombre, producto, marca, falla, reparacion, estado, monto, monto_texto, "
    "monto_suma) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) RETURNING id";
inline constexpr const char* actualizar =
    "UPDATE registros SET fecha=$1, nombre=$2, producto=$3, marca=$4, falla=$5, reparacion=$6, estado=$7, "
    "monto=$8, monto_texto=$9, monto_suma=$10 WHERE id=$11";
// Only while the order is still at the version read ($12): a write committed meanwhile has moved it.
inline constexpr const char* actualizar_si_version =
    "UPDATE registros SET fecha=$1, nombre=$2, producto=$3, marca=$4, falla=$5, reparacion=$6, estado=$7, "
    "monto=$8, monto_texto=$9, monto_suma=$10 WHERE id=$11 AND version=$12";
inline constexpr const char* eliminar = "DELETE FROM registros WHERE id=$1";
inline constexpr const char* bloquear_orden = "SELECT 1 FROM registros WHERE id=$1 FOR UPDATE";
inline constexpr const char* esperar_restauracion =
    "SELECT pg_advisory_xact_lock(hashtext('bruvela historial'), ($1 % 2147483647)::int)";

// A listing and its total see one snapshot: the first statement takes it, the second reuses it.
inline constexpr const char* empezar_lectura = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
inline constexpr const char* marcar = "SAVEPOINT suma";
inline constexpr const char* soltar_marca = "RELEASE SAVEPOINT suma";
inline constexpr const char* volver_a_marca = "ROLLBACK TO SAVEPOINT suma";

// The identity's last number given (none before the first), and past it what another program wrote or
// the history names.
inline constexpr const char* mayor_id_dado =
    "SELECT greatest(coalesce(pg_sequence_last_value(pg_get_serial_sequence('registros', 'id')::regclass), "
    "0), coalesce((SELECT max(id) FROM registros), 0), coalesce((SELECT max(orden) FROM historial), "
    "0))::text";

inline constexpr const char* marca_cambios =
    "SELECT cuenta::text || '/' || 'registros'::regclass::oid::text FROM registros_cambios";
// Some 64 bytes a row at least, as for SQLite's file; long texts live apart and count for nothing.
// From the catalogue, which takes no lock on the table: a table another session locked must not hold a
// guess up.
inline constexpr const char* filas_estimadas = "SELECT (GREATEST(relpages, 0)::bigint * 8192 / 64 + "
                                               "16)::text FROM pg_class WHERE oid = 'registros'::regclass";

// The workshop's details: one row at most; the conditions one a line.
inline constexpr const char* leer_taller = "SELECT nombre, linea1, linea2, linea3, condiciones FROM taller";
inline constexpr const char* guardar_taller =
    "INSERT INTO taller (unica, nombre, linea1, linea2, linea3, condiciones) VALUES (true, $1, $2, $3, $4, "
    "$5) "
    "ON CONFLICT (unica) DO UPDATE SET nombre = EXCLUDED.nombre, linea1 = EXCLUDED.linea1, "
    "linea2 = EXCLUDED.linea2, linea3 = EXCLUDED.linea3, condiciones = EXCLUDED.condiciones";

} // namespace store::postgres::sql
