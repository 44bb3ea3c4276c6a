// The DLL's own new and delete. The plug-in is built without exceptions and
// asks for memory only with nothrow new; the C++ library's forms would link
// its whole exception runtime, since even its nothrow new catches what its
// throwing one throws.
#include <cstdlib>
#include <new>

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }

void operator delete(void* block) noexcept { std::free(block); }

void operator delete(void* block, std::size_t) noexcept { std::free(block); }
