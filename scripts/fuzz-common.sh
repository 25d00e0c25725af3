# Sourced by the fuzz scripts (after they set root and out): clang with
# libFuzzer, AddressSanitizer and UBSan, given the include and link flags of
# every library the main build links, and an archive of the non-GUI sources
# built that way, so that a fuzz target links only the objects it needs.
# VELUNOR_JOBS caps the parallel compiles (default: every processor).

# The libraries of the main build (CMakeLists.txt), Qt Widgets aside: the
# archive holds no GUI source.
fuzz_packages=(Qt6Gui Qt6PrintSupport Qt6Qml zlib nettle libtiff-4 minizip libpng libjpeg libcurl proj simdjson)
fuzz_version=$(sed -n 's/^project(Velunor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
fuzz_flags=(-std=c++20 -O1 -g -fsanitize=fuzzer-no-link,address,undefined -I"$root/src"
            -DVELUNOR_VERSION=\"${fuzz_version:-fuzz}\" -fPIC $(pkg-config --cflags "${fuzz_packages[@]}"))
fuzz_libs=($(pkg-config --libs "${fuzz_packages[@]}") -lpthread)

# fuzz_archive: compiles every non-GUI source under src/ into $out/obj (again
# when the source or any header under src/ or tests/ is newer than its
# object) and leaves them in $out/velunor_fuzz.a.
fuzz_archive() {
  mkdir -p "$out/obj"
  local sources source object newest_header
  mapfile -t sources < <(find "$root/src" -name "*.cpp" -not -path "*/gui/*" | sort)
  newest_header=$(find "$root/src" "$root/tests" -name "*.h" -printf '%T@ %p\n' | sort -n | tail -1 | cut -d' ' -f2-)
  local objects=()
  for source in "${sources[@]}"; do
    object="$out/obj/$(echo "${source#$root/}" | tr / _).o"
    objects+=("$object")
    if [ ! -f "$object" ] || [ "$source" -nt "$object" ] || [ "$newest_header" -nt "$object" ]; then
      clang++ "${fuzz_flags[@]}" -c "$source" -o "$object" &
      while [ "$(jobs -rp | wc -l)" -ge "${VELUNOR_JOBS:-$(nproc)}" ]; do wait -n; done
    fi
  done
  wait
  rm -f "$out/velunor_fuzz.a"
  ar qc "$out/velunor_fuzz.a" "${objects[@]}"
}

# fuzz_link <target source> <executable>: the fuzz target over the archive.
fuzz_link() {
  clang++ "${fuzz_flags[@]}" -fsanitize=fuzzer "$1" "$out/velunor_fuzz.a" "${fuzz_libs[@]}" -o "$2"
}
