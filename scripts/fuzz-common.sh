# Sourced by the fuzz scripts (after they set root and out): clang with
# libFuzzer, AddressSanitizer and UBSan, given the include and link flags of
# every library the main build links, and archives of the non-GUI sources of
# a module and the modules below it built that way, so that a fuzz target
# compiles and links only the objects it needs.
# VELUNOR_JOBS caps the parallel compiles (default: every processor).

# The libraries of the modules the fuzz targets link (src/*/CMakeLists.txt),
# Qt Widgets aside: the archives hold no GUI source. The test
# fuzz_link_check (scripts/fuzz-link-check) links every object of those
# modules with this list alone, so that a library missing here shows there.
fuzz_packages=(Qt6Gui Qt6PrintSupport Qt6Qml Qt6Svg zlib nettle hogweed libtiff-4 minizip libdynamite libpng libjpeg libgif libwebp
               libcurl proj simdjson odbc odbcinst sqlite3 icu-i18n icu-uc x11 xtst xfixes)
fuzz_version=$(sed -n 's/^project(Velunor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
# (UBSan stops at its first report, so that the fuzzer keeps the input.)
fuzz_flags=(-std=c++20 -O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -I"$root/src"
            -DVELUNOR_VERSION=\"${fuzz_version:-fuzz}\" -fPIC $(pkg-config --cflags "${fuzz_packages[@]}"))
# (GMP: the TIN module's exact predicates.)
fuzz_libs=($(pkg-config --libs "${fuzz_packages[@]}") -lemf2svg -lgmp -ldl -lpthread)

# What the main build generates: the built-in system project text, as the
# raw string literal src/tools/CMakeLists.txt makes of it.
mkdir -p "$out/generated"
{ printf 'R"description('; cat "$root/resources/system_project.txt"; printf ')description"\n'; } \
  >"$out/generated/system_project_text.inc"
fuzz_flags+=(-I"$out/generated")

# The folder under src/ of every module, by the name of its velunor_module
# call; read once.
declare -A fuzz_folder_of=()
for fuzz_list in "$root"/src/*/CMakeLists.txt "$root"/src/*/*/CMakeLists.txt; do
  fuzz_name=$(sed -n 's/^velunor_module(\([a-z_]*\).*/\1/p' "$fuzz_list")
  [ -n "$fuzz_name" ] && fuzz_folder_of[$fuzz_name]=$(dirname "${fuzz_list#$root/src/}")
done
unset fuzz_list fuzz_name

# fuzz_module_folders <module>: the folders under src/ of the module and of
# every module below it that its DEPS name, directly or through another.
fuzz_module_folders() {
  local name dep
  declare -A seen=()
  local queue=("$1")
  while [ ${#queue[@]} -gt 0 ]; do
    name=${queue[0]}
    queue=("${queue[@]:1}")
    [ -z "${seen[$name]:-}" ] || continue
    seen[$name]=1
    echo "${fuzz_folder_of[$name]:?no module $name}"
    # The DEPS words up to the next keyword or the closing parenthesis.
    for dep in $(awk '/^velunor_module\(/ { on = 1 } on { print } on && /\)/ { exit }' \
                   "$root/src/${fuzz_folder_of[$name]}/CMakeLists.txt" | tr '\n()' '   ' |
                 sed -n '/ DEPS /{s/.* DEPS //; s/ \(GUI\|LIBS\|PRIVATE_LIBS\) .*//; p}'); do
      queue+=("$dep")
    done
  done
}

# fuzz_archive <module>: compiles the non-GUI sources of the module and the
# modules below it into $out/obj (again when the source or any header under
# src/ is newer than its object) and leaves them in
# $out/velunor_fuzz_<module>.a. A source that does not compile stops the run.
# (The test headers under tests/ reach only the targets, which are compiled
# at every link.)
fuzz_archive() {
  local module=$1 folder source object newest_header
  mkdir -p "$out/obj"
  # Objects compiled with other flags are compiled again.
  if [ "$(cat "$out/obj/flags" 2>/dev/null)" != "${fuzz_flags[*]}" ]; then
    rm -f "$out"/obj/*.o
    printf '%s' "${fuzz_flags[*]}" >"$out/obj/flags"
  fi
  local sources=() sub
  for folder in $(fuzz_module_folders "$module"); do
    sources+=($(find "$root/src/$folder" -maxdepth 1 -name "*.cpp" | sort))
    # A folder inside the module that is no module of its own and no GUI
    # (exchange/basemap, gps/geocode) adds its sources to the module's.
    for sub in $(find "$root/src/$folder" -mindepth 1 -maxdepth 1 -type d ! -name gui | sort); do
      [ -f "$sub/CMakeLists.txt" ] || sources+=($(find "$sub" -maxdepth 1 -name "*.cpp" | sort))
    done
  done
  newest_header=$(find "$root/src" -name "*.h" -printf '%T@ %p\n' | sort -n | tail -1 | cut -d' ' -f2-)
  local objects=() relative
  for source in "${sources[@]}"; do
    # (Named in the shell itself: a process per source made the check of an
    # up-to-date archive take half a minute on a loaded machine.)
    relative=${source#$root/}
    object="$out/obj/${relative//\//_}.o"
    objects+=("$object")
    if [ ! -f "$object" ] || [ "$source" -nt "$object" ] || [ "$newest_header" -nt "$object" ]; then
      rm -f "$object"
      clang++ "${fuzz_flags[@]}" -c "$source" -o "$object" &
      while [ "$(jobs -rp | wc -l)" -ge "${VELUNOR_JOBS:-$(nproc)}" ]; do wait -n || true; done
    fi
  done
  wait || true
  local missing=0
  for object in "${objects[@]}"; do
    [ -f "$object" ] || { echo "not compiled: $object" >&2; missing=1; }
  done
  [ $missing -eq 0 ] || return 1
  local archive="$out/velunor_fuzz_$module.a" stale=0
  [ -f "$archive" ] || stale=1
  for object in "${objects[@]}"; do
    [ "$object" -nt "$archive" ] && { stale=1; break; }
  done
  [ $stale -eq 0 ] && return 0
  rm -f "$archive"
  ar qc "$archive" "${objects[@]}"
}

# fuzz_link <module> <target source> <executable>: the fuzz target over the
# module's archive (again when the archive, the target's source, a source
# under src/ (some targets compile one in) or a header is newer than the
# executable); VELUNOR_SOURCE_DIR names the source tree (its resources).
fuzz_link() {
  if [ -f "$3" ] && [ ! "$out/velunor_fuzz_$1.a" -nt "$3" ] && [ ! "$2" -nt "$3" ] &&
     [ -z "$(find "$root/src" -newer "$3" \( -name "*.h" -o -name "*.cpp" \) -print -quit)" ] &&
     [ -z "$(find "$root/tests" -newer "$3" -name "*.h" -print -quit)" ]; then
    return 0
  fi
  clang++ "${fuzz_flags[@]}" -DVELUNOR_SOURCE_DIR=\"$root\" -fsanitize=fuzzer "$2" "$out/velunor_fuzz_$1.a" "${fuzz_libs[@]}" -o "$3"
}
