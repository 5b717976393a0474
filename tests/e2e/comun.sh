# shellcheck shell=bash
# Shared by the end-to-end tests; sourced, not run. Usage of a test: <test>.sh <bruvela> <source dir>.
# Each test gets its own X server and an empty working directory holding only a copy of imagenes/,
# so tests never see each other's database or windows.

set -euo pipefail

programa="$(realpath "${1:?falta la ruta del programa}")"
fuentes="${2:?falta la carpeta de fuentes}"
espera=30 # seconds allowed for any window to appear or go away

fallar() {
    echo "FALLO: $*" >&2
    exit 1
}

trabajo="$(mktemp -d)"
pid_xvfb=""
pid_programa=""

limpiar() {
    if [ -n "$pid_programa" ]; then kill "$pid_programa" 2>/dev/null || true; fi
    if [ -n "$pid_xvfb" ]; then kill "$pid_xvfb" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$trabajo"
}
trap limpiar EXIT

mkdir "$trabajo/dir" "$trabajo/run"
chmod 700 "$trabajo/run"
cp -r "$fuentes/imagenes" "$trabajo/dir/"
# Without these Qt writes warnings of its own on stderr, and the messages' language follows the host.
export XDG_RUNTIME_DIR="$trabajo/run" LANG=C.UTF-8 LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

# Xvfb picks a free display itself and writes its number, then a newline, to the given descriptor.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$trabajo/pantalla" 2>"$trabajo/xvfb.log" &
pid_xvfb=$!
for _ in $(seq $((espera * 10))); do
    grep -q $'\n' "$trabajo/pantalla" 2>/dev/null && break
    kill -0 "$pid_xvfb" 2>/dev/null || fallar "Xvfb no arrancó: $(cat "$trabajo/xvfb.log")"
    sleep 0.1
done
grep -q $'\n' "$trabajo/pantalla" || fallar "Xvfb no dio su número de pantalla en ${espera} s"
DISPLAY=":$(head -n1 "$trabajo/pantalla")"
export DISPLAY

# Starts the program with arguments $@ in the working directory, in the background; its output goes
# to files.
# shellcheck disable=SC2120 # most tests start it without arguments
arrancar() {
    (cd "$trabajo/dir" && exec "$programa" "$@" >"$trabajo/salida" 2>"$trabajo/errores") &
    pid_programa=$!
}

# Stops the program and waits until it is gone.
parar() {
    kill "$pid_programa" 2>/dev/null || true
    wait "$pid_programa" 2>/dev/null || true
    pid_programa=""
}

# Prints the id of the shown window whose title is exactly $1, waiting for it to appear.
esperar_ventana() {
    local id
    id="$(timeout "$espera" xdotool search --sync --onlyvisible --name "^$1\$" | head -n1)" ||
        fallar "la ventana \"$1\" no apareció en ${espera} s; a la vista: $(titulos_visibles);" \
            "stderr del programa: $(cat "$trabajo/errores")"
    echo "$id"
}

# Titles of the shown windows, for failure messages.
titulos_visibles() {
    local id
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        printf '"%s" ' "$(xdotool getwindowname "$id")"
    done
}

# True when a window titled exactly $1 exists, shown or not.
hay_ventana() {
    xdotool search --name "^$1\$" >/dev/null
}

# Waits until no window titled exactly $1 exists.
esperar_cierre() {
    for _ in $(seq $((espera * 10))); do
        hay_ventana "$1" || return 0
        sleep 0.1
    done
    fallar "la ventana \"$1\" sigue abierta después de ${espera} s"
}

# Types keys into window $1. There is no window manager, so the window is given the focus first and
# the keys go through XTEST, as real key presses would.
teclear() {
    local id="$1"
    shift
    timeout "$espera" xdotool windowfocus --sync "$id" || fallar "no se pudo dar el foco a la ventana $id"
    xdotool key "$@"
}

# Prints "<width>x<height>" of window $1.
tamano() {
    xwininfo -id "$1" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }'
}

# Types text into window $1 as key presses. A letter missing from the keyboard map ("é") is typed
# through a key remapped for the moment; the pause lets the program read the map before it changes back,
# also on a machine busy with other tests.
escribir() {
    timeout "$espera" xdotool windowfocus --sync "$1" || fallar "no se pudo dar el foco a la ventana $1"
    xdotool type --delay 120 "$2"
}

# Moves the keyboard focus $2 steps along window $1's focus chain (backwards when $2 is negative).
tabular() {
    local tecla=Tab pasos="$2"
    if [ "$pasos" -lt 0 ]; then
        tecla=shift+Tab
        pasos=$((-pasos))
    fi
    local teclas=()
    for _ in $(seq "$pasos"); do teclas+=("$tecla"); done
    teclear "$1" --delay 50 "${teclas[@]}"
}

# Moves one field on in window $1 and types each of the other arguments there, a field each.
escribir_campos() {
    local ventana="$1" texto
    shift
    for texto in "$@"; do
        tabular "$ventana" 1 && escribir "$ventana" "$texto"
    done
}

# Saves window $1's form with Ctrl+S and answers its "Éxito" box; the focus is left on the name.
guardar() {
    teclear "$1" ctrl+s
    teclear "$(esperar_ventana 'Éxito')" Return
    esperar_cierre 'Éxito'
}

# From the client's name past the rest of the form and the panel's four buttons into the list.
ir_a_la_lista() {
    tabular "$1" 11
}

# Puts a stand-in for xdg-open first on PATH that writes its arguments to $trabajo/visor.
instalar_visor_falso() {
    mkdir -p "$trabajo/bin"
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s/visor.tmp" && mv "%s/visor.tmp" "%s/visor"\n' \
        "$trabajo" "$trabajo" "$trabajo" >"$trabajo/bin/xdg-open"
    chmod +x "$trabajo/bin/xdg-open"
    export PATH="$trabajo/bin:$PATH"
}

# Waits until file $1 exists.
esperar_archivo() {
    for _ in $(seq $((espera * 10))); do
        [ -e "$1" ] && return 0
        sleep 0.1
    done
    fallar "no apareció $1 en ${espera} s"
}

# Asks window $1 to close as a window manager does for the title bar's ✕ or Alt+F4: a WM_DELETE_WINDOW
# message, which the program may answer with a question instead of closing.
pedir_cierre() {
    python3 - "$1" <<'PY' || fallar "no se pudo pedir el cierre de la ventana $1"
import ctypes, sys

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]

class Mensaje(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

class Evento(ctypes.Union):
    _fields_ = [("xclient", Mensaje), ("relleno", ctypes.c_long * 24)]

x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Evento)]
pantalla = x.XOpenDisplay(None)
if not pantalla:
    sys.exit(1)
ventana = int(sys.argv[1])
evento = Evento()
evento.xclient.type = 33  # ClientMessage
evento.xclient.window = ventana
evento.xclient.message_type = x.XInternAtom(pantalla, b"WM_PROTOCOLS", 0)
evento.xclient.format = 32
evento.xclient.data[0] = x.XInternAtom(pantalla, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(pantalla, ventana, 0, 0, ctypes.byref(evento))
x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]
x.XFlush(pantalla)
x.XCloseDisplay(pantalla)
PY
}

# Waits until the program has ended by itself.
esperar_fin() {
    for _ in $(seq $((espera * 10))); do
        kill -0 "$pid_programa" 2>/dev/null || {
            wait "$pid_programa" 2>/dev/null || true
            pid_programa=""
            return 0
        }
        sleep 0.1
    done
    fallar "el programa sigue abierto después de ${espera} s"
}
