korvane_benchmark(gbx_bench Gbx_Bench.cpp)
target_link_libraries(gbx_bench PRIVATE korvane_core korvane_test_support)
# The benchmark replaces the global operator new and delete with malloc and free to count the heap;
# once inlined, GCC takes that pairing for a mismatch.
target_compile_options(gbx_bench PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-mismatched-new-delete>)
