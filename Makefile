# Set-up in two commands: `make run` and `make test`. Both install what is
# missing first (scripts/install-deps.sh is idempotent).
BUILD_DIR ?= build
TEST_DIR ?= build/test
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: deps build run test bench clean dashboard dashboard-test

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DKELVO_TESTS=OFF
	cmake --build $(BUILD_DIR)

run: build
	./$(BUILD_DIR)/kelvo

test: deps
	cmake -S . -B $(TEST_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DKELVO_SANITIZE=ON
	cmake --build $(TEST_DIR)
	ctest --test-dir $(TEST_DIR) --output-on-failure -j2

bench: build
	cmake --build $(BUILD_DIR) --target http_bench_server
	bash bench/http_bench.sh $(BUILD_DIR)

# The dashboard alone (the CMake build also builds and embeds it when Node is
# present): packages from the lock file, output in dashboard/dist/.
dashboard:
	cd dashboard && npm ci && npm run build

dashboard-test:
	cd dashboard && npm ci && npm test

clean:
	rm -rf $(BUILD_DIR)
