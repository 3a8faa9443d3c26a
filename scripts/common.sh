# Sourced by the scripts: the repository root and the CMake preset helpers.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# JOBS=<n> caps the parallel jobs (a shared machine); the default is every core.
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
# A sanitizer build of the larger test files takes about 2 GB per compiler,
# so the jobs also follow the memory that is free.
mem_gb="$(awk '/MemAvailable/ {print int($2 / 1048576)}' /proc/meminfo 2>/dev/null || echo 4)"
mem_jobs=$(( mem_gb / 2 > 0 ? mem_gb / 2 : 1 ))
if [ "$mem_jobs" -lt "$jobs" ]; then jobs="$mem_jobs"; fi

# ccache, when the machine has it, makes rebuilds of the three trees cheap.
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

# Configures a preset (run from $root). Ninja for fresh build trees; an
# existing tree keeps its generator, which CMake refuses to switch.
configure() {
  local preset="$1"; shift
  if [ ! -f "$root/build/$preset/CMakeCache.txt" ]; then
    CMAKE_GENERATOR=Ninja cmake --preset "$preset" "${launcher[@]}" "$@" >&2
  else
    cmake --preset "$preset" "${launcher[@]}" "$@" >&2
  fi
}

build() {
  local preset="$1"; shift
  cmake --build --preset "$preset" -j "$jobs" "$@" >&2
}
