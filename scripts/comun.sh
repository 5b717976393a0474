# Shared by scripts/run, scripts/test and scripts/bench: installs what is missing, then configures
# and builds into build/. Sourced, not run.

raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
compilacion="$raiz/build"

paquetes=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-translations-l10n libgl-dev
    libsqlitecpp-dev libsqlite3-dev libpq-dev postgresql libturbojpeg0-dev libzimg-dev libhpdf-dev libfmt-dev
    qtkeychain-qt6-dev qt6-charts-dev libqt6opengl6-dev zlib1g-dev libisal-dev python3-openpyxl
    libphonenumber-dev libgtest-dev libbenchmark-dev fonts-liberation2
    libcups2-dev cups libqrencode-dev libzint-dev zbar-tools
    xvfb xauth xdotool x11-utils poppler-utils libpoppler-cpp-dev sqlite3 fonts-dejavu-core
    desktop-file-utils appstream dpkg-dev file
)

# Extra arguments are packages wanted on top of the list above (the benchmarks' Pillow).
instalar_dependencias() {
    local faltan=()
    local todos=("${paquetes[@]}" "$@")
    if command -v dpkg-query >/dev/null 2>&1; then
        for p in "${todos[@]}"; do
            dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltan+=("$p")
        done
    else
        echo "bruvela: este sistema no usa paquetes Debian; instale el equivalente de: ${todos[*]}" >&2
        command -v cmake >/dev/null && command -v c++ >/dev/null || exit 1
        return 0
    fi
    [ ${#faltan[@]} -eq 0 ] && return 0

    echo "bruvela: instalando ${faltan[*]}" >&2
    local como=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "bruvela: faltan paquetes (${faltan[*]}) y no hay sudo" >&2; exit 1; }
        como=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${como[@]}" apt-get update -q </dev/null
    "${como[@]}" apt-get install -y -q --no-install-recommends "${faltan[@]}" </dev/null
}

compilar() {
    local opciones=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
    [ "${CI:-}" = "true" ] && opciones+=(-DBRUVELA_WERROR=ON)
    if [ ! -f "$compilacion/CMakeCache.txt" ] || [ "${CI:-}" = "true" ]; then
        cmake -S "$raiz" -B "$compilacion" "${opciones[@]}" >/dev/null
    fi
    cmake --build "$compilacion" --parallel "$(nproc 2>/dev/null || echo 2)"
}
