# Quick start: `make demo` runs the bundled demo game, `make test` runs every test.
BUILD      ?= build
SAN_BUILD  ?= build-san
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
	scripts/test.sh $(BUILD) $(SAN_BUILD) $(JOBS)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) build-tsan
