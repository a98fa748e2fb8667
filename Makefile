# make run   builds the launcher and runs it against the bundled demo game
# make test  builds and runs every test
# make bench [ROUNDS=7] [WARMUP=1] [ANIMATE=20] [IDLE=10] [BENCH_ARGS=...]
#            runs every benchmark beside the yardstick and prints one table
# make package [GAME=folder] [PACKAGE=name] [PACKAGE_VERSION=v] [PACKAGE_OUT=folder]
#            builds a game's Debian package, Windows installer and portable zip
BUILD ?= build
JOBS ?= $(shell nproc)
GAME ?= res
PACKAGE_OUT ?= out/packages
ROUNDS ?= 7
WARMUP ?= 1
ANIMATE ?= 20
IDLE ?= 10

.PHONY: deps deps-package deps-bench deps-test build run test bench package windows clean

# What building and running the launcher needs; the tests and the packages
# need more.
deps:
	@tools/install-deps.sh run
deps-package:
	@tools/install-deps.sh package
deps-bench:
	@tools/install-deps.sh bench
deps-test:
	@tools/install-deps.sh test

# A build folder made here leaves the tests out (they need packages of their
# own); one that make test made keeps them.
build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DMC_TESTS=OFF -DMC_BENCH=OFF)
	cmake --build $(BUILD) -j $(JOBS) --target microclient

run: build
	@tools/run.sh $(BUILD)/microclient

test: deps-test
	@tools/test.sh

# The benchmarks hold the demo port's lock for the whole run: tests and other
# benchmarks that take it wait.
bench: deps-bench
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMC_BENCH=ON \
	  $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DMC_TESTS=OFF)
	cmake --build $(BUILD) -j $(JOBS) --target microclient minimal_webkit paint_bench
	flock /tmp/mc-8077.lock /usr/bin/python3 bench/bench.py --build $(BUILD) --rounds $(ROUNDS) \
	  --warmup $(WARMUP) --animate $(ANIMATE) --idle $(IDLE) $(BENCH_ARGS)

package: deps-package
	@/usr/bin/python3 packaging/package.py $(GAME) --out $(PACKAGE_OUT) \
	  $(if $(PACKAGE),--name $(PACKAGE)) $(if $(PACKAGE_VERSION),--version $(PACKAGE_VERSION))

# microclient.exe for 64-bit Windows (build-windows/) and for 32-bit Windows
# (build-windows-i686/), cross-compiled with mingw-w64; the skin packer and
# menu compiler of the Linux build run at build time.
windows: deps-test
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target pack_skin make_menu
	@tools/build-windows.sh $(abspath $(BUILD))/tools $(JOBS)

clean:
	rm -rf build build-game2 build-asan build-fuzz build-windows build-windows-i686 build-package out
