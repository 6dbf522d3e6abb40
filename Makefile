# Set-up in two commands: `make run` and `make test`. Both install what is
# missing first (scripts/install-deps.sh is idempotent).
BUILD_DIR ?= build
TEST_DIR ?= build/test
BENCH_DIR ?= build/bench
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

# The benchmarks on a Release build: the store's (a table, and
# bench/results/latest.json), the file server's beside nginx, the dashboard
# endpoint through the real tracker, then the dashboard's first chart in
# Chromium and its main bundle (skipped without Node.js and the dashboard's
# packages).
bench: deps
	cmake -S . -B $(BENCH_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DKELVO_TESTS=OFF -DKELVO_BENCH=ON
	cmake --build $(BENCH_DIR) -j2 --target kelvo kelvo-bench http_bench_server kelvo-api-bench kelvo-e2e-history
	./$(BENCH_DIR)/kelvo-bench run --work $(BENCH_DIR)/work --out bench/results/latest.json
	bash bench/http_bench.sh $(BENCH_DIR)
	./$(BENCH_DIR)/kelvo-api-bench ./$(BENCH_DIR)/kelvo --work $(BENCH_DIR)/api-work
	@if command -v node >/dev/null 2>&1 && [ -d dashboard/node_modules/playwright-core ]; then \
	  KELVO_BINARY=$(abspath $(BENCH_DIR))/kelvo KELVO_E2E_HISTORY=$(abspath $(BENCH_DIR))/kelvo-e2e-history \
	    node dashboard/bench/first-chart.mjs; \
	else \
	  echo "no Node.js or no dashboard packages (npm): the dashboard's first-chart benchmark is skipped"; \
	fi

# The dashboard alone (the CMake build also builds and embeds it when Node is
# present): packages from the lock file, output in dashboard/dist/.
dashboard:
	cd dashboard && npm ci && npm run build

dashboard-test:
	cd dashboard && npm ci && npm test

clean:
	rm -rf $(BUILD_DIR)
