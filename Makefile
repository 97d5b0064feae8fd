# Quick start: `make demo` runs the bundled demo game, `make test` runs every test.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

.PHONY: deps build demo test clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	scripts/run-demo.sh $(BUILD)

test: deps
	scripts/test.sh $(BUILD) $(ASAN_BUILD) $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
