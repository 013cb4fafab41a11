# Set-up, build and tests in two commands: `make run` and `make check`.
.PHONY: all bootstrap build install run check check-format format check-host check-sanitize check-m55 fuzz valgrind bench clean

all: build

bootstrap:
	@bash scripts/bootstrap

build: bootstrap
	cmake --preset host
	cmake --build --preset host

# Builds what is installed (target zuno_toolchain: no test, no example network) in the host preset's
# tree and installs it into PREFIX (tool, libraries, headers, device sources, man page and the CMake
# package ZunoToolchain). The files are first installed into a staging folder and copied into PREFIX
# only when all of them are there, so an install stopped while it copies from the build leaves PREFIX
# as it was.
PREFIX ?= /usr/local
INSTALL_STAGE = $(CURDIR)/build/install-stage
install: bootstrap
	cmake --preset host
	cmake --build --preset host --target zuno_toolchain
	rm -rf $(INSTALL_STAGE)
	DESTDIR=$(INSTALL_STAGE) cmake --install build/host --prefix $(abspath $(PREFIX))
	mkdir -p $(abspath $(PREFIX))
	cp -R $(INSTALL_STAGE)$(abspath $(PREFIX))/. $(abspath $(PREFIX))/
	rm -rf $(INSTALL_STAGE)

# Builds the example network's trace program, runs it in its work directory and summarises the blobs
# with the ecforge tool; builds nothing else but the tool's man page (so the tree installs completely).
run: bootstrap
	cmake --preset host
	cmake --build --preset host --target run_face_detection ecforge_cli ecforge_man
	@python3 scripts/ec_blob_summary.py --ecforge build/host/onnx_backend/tools/ecforge/cli/ecforge \
	  build/host/tracer_workspace/working_dir/run/face_detection face_detection

check-host: bootstrap
	cmake --preset host
	cmake --build --preset host
	ctest --preset host

check-sanitize: bootstrap
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize

check-m55: bootstrap
	cmake --preset m55
	cmake --build --preset m55
	ctest --preset m55

# Fails on any C or C++ file that differs from .clang-format; `make format` rewrites them.
check-format: bootstrap
	@bash scripts/format --check

format: bootstrap
	@bash scripts/format

check: check-format check-host check-sanitize check-m55

# libFuzzer targets, built with clang in build/fuzz and run one after the other for FUZZ_SECONDS each
# (FUZZ_RUNS executions each when set); not part of `make check`, which replays their corpora and saved crashes with the normal builds.
FUZZ_SECONDS ?= 60
FUZZ_FLAGS = -fsanitize=fuzzer-no-link -fsanitize-coverage-ignorelist=$(CURDIR)/fuzz/coverage_ignorelist.txt
fuzz:
	@bash scripts/bootstrap fuzz
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUNO_FUZZ=ON \
	  -DZUNO_SANITIZE=ON -DZUNO_BUILD_TESTS=OFF "-DCMAKE_C_FLAGS=$(FUZZ_FLAGS)" "-DCMAKE_CXX_FLAGS=$(FUZZ_FLAGS)"
	cmake --build build/fuzz --parallel 2 --target fuzz_all
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_RUNS=$(FUZZ_RUNS) fuzz/run_fuzzers.sh build/fuzz

# The example networks' trace programs and the ecforge tool under valgrind memcheck; not part of `make check`.
valgrind:
	@bash scripts/bootstrap valgrind
	cmake -S . -B build/fz -G Ninja -DCMAKE_BUILD_TYPE=Debug
	cmake --build build/fz --parallel 2 --target valgrind_networks ecforge_cli
	fuzz/run_valgrind.sh build/fz

# Performance benchmarks, optimised build; not part of `make check`. Each benchmark runs at three
# sizes a factor of 10 apart; the last step traces the large synthetic network (about 10^6 register
# accesses) under /usr/bin/time -v, which prints its wall time and peak memory.
bench:
	@bash scripts/bootstrap bench
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUNO_BUILD_BENCH=ON -DZUNO_BUILD_TESTS=OFF
	cmake --build build/bench --parallel 2 --target zuno_benches recorded_image large_network
	build/bench/bench/optimize_bench
	build/bench/bench/conversion_bench
	build/bench/bench/loader_bench
	cmake --build build/bench --target time_large_network
	cmake --build build/bench --target ecforge_cli
	# The large network's driver accesses keep to the register map too (warnings: absolute addresses).
	/usr/bin/time -o build/bench/large_network_check_time.txt -f '%e s wall, %U s user, %M KB: ecforge check' \
	  build/bench/onnx_backend/tools/ecforge/cli/ecforge check \
	  build/bench/tracer_workspace/working_dir/run/large_network/large_network_ecblobs.h \
	  2> build/bench/large_network_check.txt || { grep -v ': warning: ' build/bench/large_network_check.txt; exit 1; }
	@tail -1 build/bench/large_network_check.txt; cat build/bench/large_network_check_time.txt
	# CPU-time ratios, each pair run back to back: the large network's trace program against `cat` of
	# the header and listings it writes, and `ecforge asm` against the GNU assembler on 10^6 simple lines.
	python3 scripts/cpu_ratio_bench.py trace --runner build/bench/tracer_workspace/working_dir/large_network \
	  --run-dir build/bench/tracer_workspace/working_dir/run/large_network
	python3 scripts/cpu_ratio_bench.py asm --ecforge build/bench/onnx_backend/tools/ecforge/cli/ecforge \
	  --work build/bench/asm_ratio --lines 1000000
	# Peak memory of ecforge on a recorded program of 3 million entries, as a ratio to its input.
	python3 scripts/ecforge_memory_bench.py --ecforge build/bench/onnx_backend/tools/ecforge/cli/ecforge \
	  --generator build/bench/bench/recorded_image --work build/bench/ecforge_memory

clean:
	rm -rf build
