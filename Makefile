# make run   builds a release and starts the program (a screenshot when there is no display)
# make test  builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test
# make fuzz  runs the profile-file fuzzer for a longer time
# make package builds the Debian package (build/release/jostl_*.deb) and prints its SHA-256
# make windows  cross-builds the Windows program, build/windows/JOSTL.exe, and prints its SHA-256
FUZZ_SECONDS ?= 300

.PHONY: run test fuzz package release testbuild windows windowstest

release:
	bash scripts/deps.sh run
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DJOSTL_TESTS=OFF
	cmake --build build/release

# The same commit gives the same bytes anywhere: the sums are for comparing.
package: release
	bash scripts/deps.sh package
	rm -f build/release/jostl_*.deb
	cmake --build build/release --target package
	@cd build/release && sha256sum jostl jostl_*.deb

run: release
	bash scripts/run.sh build/release/jostl

testbuild:
	bash scripts/deps.sh test
	CC=clang CXX=clang++ cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DJOSTL_SANITIZE=ON -DJOSTL_FUZZ=ON
	cmake --build build/test

windows:
	bash scripts/deps.sh windows
	cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release -DJOSTL_TESTS=OFF
	cmake --build build/windows --target JOSTL
	@cd build/windows && sha256sum JOSTL.exe

# The Windows program's tests under Wine, in a prefix made for this run.
windowstest: windows
	bash scripts/deps.sh windowstest
	cmake -S . -B build/windows -DJOSTL_TESTS=ON
	cmake --build build/windows
	bash scripts/with-wine.sh ctest --test-dir build/windows --output-on-failure

test: testbuild windowstest
	bash scripts/with-display.sh ctest --test-dir build/test --output-on-failure -j2

fuzz: testbuild
	mkdir -p build/fuzz-corpus
	build/test/tests/fuzz/profile_fuzzer -max_total_time=$(FUZZ_SECONDS) build/fuzz-corpus tests/fuzz/corpus
