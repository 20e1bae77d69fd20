// A library with a thread-local block of its own: opened at run time, each thread that touches
// the block gets it from the heap through __tls_get_addr, as the GL libraries' blocks are got.

namespace thread_block_lib {
thread_local char gBlock[16];
} // namespace thread_block_lib

extern "C" __attribute__((visibility("default"))) char* thread_block_address() {
    return thread_block_lib::gBlock;
}
