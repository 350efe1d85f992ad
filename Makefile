# make run   builds a release and starts the program (a screenshot when there is no display)
# make test  builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test
# make fuzz  runs the profile-file fuzzer for a longer time
# make package builds the Debian package (build/release/jostl_*.deb)
FUZZ_SECONDS ?= 300

.PHONY: run test fuzz package release testbuild

release:
	bash scripts/deps.sh run
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DJOSTL_TESTS=OFF
	cmake --build build/release

package: release
	bash scripts/deps.sh package
	cmake --build build/release --target package

run: release
	bash scripts/run.sh build/release/jostl

testbuild:
	bash scripts/deps.sh test
	CC=clang CXX=clang++ cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DJOSTL_SANITIZE=ON -DJOSTL_FUZZ=ON
	cmake --build build/test

test: testbuild
	bash scripts/with-display.sh ctest --test-dir build/test --output-on-failure -j2

fuzz: testbuild
	mkdir -p build/fuzz-corpus
	build/test/tests/fuzz/profile_fuzzer -max_total_time=$(FUZZ_SECONDS) build/fuzz-corpus tests/fuzz/corpus
