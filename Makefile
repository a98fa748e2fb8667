# make run   builds the launcher and runs it against the bundled demo game
# make test  builds and runs every test
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build run test unit sanitize fuzz e2e clean

deps:
	@tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@tools/run.sh $(BUILD)/microclient

test: deps
	@tools/test.sh

clean:
	rm -rf build build-asan build-fuzz out
