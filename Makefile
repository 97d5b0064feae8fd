# Quick start: `make demo` runs the bundled demo game, `make test` runs every test.
# Both use one build, configured the same way (scripts/configure.sh quickstart):
# the demo builds only what it runs, and the tests build the rest beside it.
BUILD      ?= build
SAN_BUILD  ?= build-san
JOBS       ?= $(shell nproc)

.PHONY: deps demo test clean

deps:
	@scripts/install-deps.sh

demo: deps
	scripts/configure.sh quickstart $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target Quoxel gamebuild demo_game
	scripts/run-demo.sh $(BUILD)

test: deps
	scripts/test.sh $(BUILD) $(SAN_BUILD) $(JOBS)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) build-tsan
