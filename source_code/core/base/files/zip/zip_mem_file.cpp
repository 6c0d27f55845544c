/*
 * Implements minizip's 64-bit file functions over a buffer the caller owns. The struct is its own
 * function table, and opaque points back at it, so every callback recovers buffer, size and
 * position from opaque and ignores the stream handle.
 */
#include "core/base/files/zip/zip_mem_file.h"

#include <cstring>

namespace {

zip_mem_file* as_mem(voidpf opaque) { return static_cast<zip_mem_file*>(opaque); }

// The opaque pointer serves as the non-null stream handle.
voidpf ZCALLBACK mem_open(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK mem_read(voidpf opaque, voidpf, void* buf, uLong n)
{
	zip_mem_file* m = as_mem(opaque);
	// A position at or past the end reads nothing, which minizip treats as end of file.
	if (m->position >= m->size)
		return 0;
	uint64_t avail = m->size - m->position;
	// With size 100, position 90 and n 32, take is 10.
	uint64_t take = n < avail ? n : avail;
	memcpy(buf, m->buffer + m->position, take);
	m->position += take;
	return static_cast<uLong>(take);
}

// Writes do nothing; the archive is only read.
uLong ZCALLBACK mem_write(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK mem_tell(voidpf opaque, voidpf) { return as_mem(opaque)->position; }

long ZCALLBACK mem_seek(voidpf opaque, voidpf, ZPOS64_T offset, int origin)
{
	zip_mem_file* m = as_mem(opaque);
	switch (origin) {
	case ZLIB_FILEFUNC_SEEK_SET: m->position = offset; break;
	case ZLIB_FILEFUNC_SEEK_CUR: m->position += offset; break;
	case ZLIB_FILEFUNC_SEEK_END: m->position = m->size + offset; break;
	default: break;
	}
	// Every seek reports success; read copes with a position past the end.
	return 0;
}

int ZCALLBACK mem_close(voidpf, voidpf) { return 0; }
int ZCALLBACK mem_error(voidpf, voidpf) { return 0; }

}  // namespace

zip_mem_file::zip_mem_file(const void* data, size_t n)
    : zlib_filefunc64_def{mem_open, mem_read, mem_write, mem_tell, mem_seek, mem_close, mem_error, nullptr},
      buffer(static_cast<const unsigned char*>(data)), size(data ? n : 0), position(0)
{
	// Set after construction, so each callback gets this object as opaque.
	opaque = this;
}
