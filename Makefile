# Tavrel: make deps | build | test | demo | bench | fuzz
BUILD ?= build
ASAN ?= build-asan
TSAN ?= build-tsan
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 180

# Every Debian package the build, the tests, the benchmarks and the fuzzers
# need.
PACKAGES = cmake ninja-build g++ clang libclang-rt-dev pkg-config \
  libsdl2-dev libsdl2-mixer-dev timgm6mb-soundfont libvorbis-dev libcli11-dev libgtest-dev libbenchmark-dev \
  libturbojpeg0-dev libfreetype-dev libfontconfig-dev libharfbuzz-dev fonts-ipafont-gothic fonts-ipafont-mincho \
  python3 lua5.4 xvfb xauth imagemagick xdotool weston

.PHONY: all deps build asan tsan test demo bench fuzz clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  if [ "$$(id -u)" = 0 ]; then sudo=; else sudo=sudo; fi; \
	  $$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	  $$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi

build:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# The same engine and tests built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, with the fuzz targets.
asan:
	CC=clang CXX=clang++ cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTAVREL_SANITIZE=ON -DTAVREL_FUZZ=ON -DTAVREL_BENCH=OFF
	cmake --build $(ASAN) -j $(JOBS)

# The sound tests built with clang and ThreadSanitizer: the sound service
# thread and the main thread share the channel engine.
TSAN_FLAGS = -fsanitize=thread -fno-omit-frame-pointer
tsan:
	CC=clang CXX=clang++ cmake -S . -B $(TSAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_BENCH=OFF \
	  -DCMAKE_C_FLAGS="$(TSAN_FLAGS)" -DCMAKE_CXX_FLAGS="$(TSAN_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread \
	  -DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=thread
	cmake --build $(TSAN) -j $(JOBS) --target tavrel_sound_tests
	TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan_suppressions.txt" $(TSAN)/tests/tavrel_sound_tests

test: deps build asan tsan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

demo: deps build
	$(BUILD)/tavrel --save-dir $(BUILD)/demo-save $(BUILD)/demo

bench: deps build
	cmake --build $(BUILD) --target tavrel_bench
	$(BUILD)/bench/tavrel_bench

fuzz: deps asan
	fuzz/run.sh $(ASAN) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN) $(TSAN)
