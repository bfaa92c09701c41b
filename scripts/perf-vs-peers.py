"""The peer half of scripts/perf-vs-peers.sh: times numpy, scipy and astropy
on the planes our benchmarks use (6000 x 4000 float32), reads our Google
Benchmark results from the folder given, and prints the table of ratios."""
import json
import os
import sys
import tempfile
import time

os.environ.setdefault("OMP_NUM_THREADS", "1")
import numpy as np
import scipy.ndimage as ndi
from astropy.io import fits

W, H = 6000, 4000
folder = sys.argv[1]


def ours(name, file):
    """Fastest repetition of a benchmark, in seconds."""
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    best = None
    with open(os.path.join(folder, file)) as f:
        for b in json.load(f)["benchmarks"]:
            if b.get("run_type") == "iteration" and b["run_name"].replace("/real_time", "") == name:
                t = b["real_time"] * scale[b["time_unit"]]
                best = t if best is None else min(best, t)
    return best


def peer(fn, setup=None, min_time=0.5, batches=3):
    """The statistic our side reports (Google Benchmark's): the mean time per
    call over a batch of calls lasting at least min_time, the best of three
    batches, after one call that warms the caches up. The setup is not timed."""
    fn(*(setup() if setup else ()))
    best = None
    for _ in range(batches):
        total, calls = 0.0, 0
        while total < min_time:
            args = setup() if setup else ()
            t = time.perf_counter()
            fn(*args)
            total += time.perf_counter() - t
            calls += 1
        best = total / calls if best is None else min(best, total / calls)
    return best


rng = np.random.default_rng(1)
a = (1 + np.arange(W * H, dtype=np.float32) % 1000).reshape(H, W)
b = (2 + np.arange(W * H, dtype=np.float32) % 1000).reshape(H, W)
img = (1000 + rng.integers(0, 1600, W * H)).astype(np.float32).reshape(H, W)
sortsrc = rng.normal(1000, 50, W * H).astype(np.float32)
k3 = np.ones((3, 3), np.float32) / 9
k9 = np.ones((9, 9), np.float32) / 81
tmp = tempfile.mkdtemp()
f32 = os.path.join(tmp, "a32.fits")
plane16 = (np.arange(W * H, dtype=np.uint64) * 2654435761 % 65536).astype(np.float32).reshape(H, W)


def writeto32():
    fits.PrimaryHDU(img).writeto(f32, overwrite=True)


def writeto16():
    fits.PrimaryHDU((plane16 - 32768).astype(np.int16)).writeto(f32, overwrite=True)


def save16_scaled():
    h = fits.PrimaryHDU(plane16)
    h.scale("int16", bzero=32768)
    h.writeto(f32, overwrite=True)


rows = []
a_fresh = a.copy()
a_div = np.empty_like(a)


def fresh_quotient():
    """The same planes for every division, as our benchmark divides: quotients
    divided again in place soon become subnormals, which divide far slower."""
    np.copyto(a_div, a_fresh)
    return (a_div,)



def row(figure, mine, theirs, peer_name, budget):
    if mine is None or theirs is None:
        rows.append((figure, "-", "-", peer_name, "-", f"<= {budget}", "not run"))
        return
    r = mine / theirs
    rows.append((figure, f"{mine * 1e3:.1f}", f"{theirs * 1e3:.1f}", peer_name, f"{r:.2f}", f"<= {budget}",
                 "yes" if r <= budget else "NO"))


memcpy8 = ours("BM_memcpy_plane", "one-core.json")
memcpy12 = ours("BM_memcpy_same_traffic_as_two_planes", "one-core.json")
add = ours("BM_fpAddArrays", "one-core.json")
mult = ours("BM_fpMultConst", "one-core.json")
div = ours("BM_fpDivArrays", "one-core.json")
row("fpAddArrays, 1 core", add, peer(lambda: np.add(a, b, out=a)), "numpy a += b", 1.0)
row("fpMultConst, 1 core", mult, peer(lambda: np.multiply(a, np.float32(1.0001), out=a)), "numpy a *= k", 1.0)
row("fpDivArrays, 1 core", div, peer(lambda x: np.divide(x, b, out=x), setup=fresh_quotient), "numpy a /= b", 1.0)
row("fpAddArrays, 1 core", add, memcpy12, "memcpy, same traffic", 1.2)
row("fpMultConst, 1 core", mult, memcpy8, "memcpy, same traffic", 1.2)
row("fpDivArrays, 1 core", div, memcpy12, "memcpy, same traffic", 1.2)
for n, k in ((3, k3), (9, k9)):
    row(f"fpConvolveWithKernal {n} x {n}, 1 core", ours(f"BM_fpConvolveWithKernal_vs_scipy_le1x/{n}", "one-core.json"),
        peer(lambda: ndi.convolve(img, k)), "scipy.ndimage.convolve", 1.0)
row("fpQSort of a plane, 1 core", ours(f"BM_fpQSort_plane_vs_numpy_le1p5x/{W * H}", "one-core.json"),
    peer(lambda: np.sort(sortsrc)), "numpy sort", 1.5)
row("fpQSort of a plane, all cores", ours(f"BM_fpQSort_plane_vs_numpy_le1p5x/{W * H}", "all-cores.json"),
    peer(lambda: np.sort(sortsrc)), "numpy sort (1 core)", 1.5)
colour = ours("BM_DisplayImageColour", "display.json")
grey = ours("BM_DisplayImageGrey", "display.json")
row("DisplayImage colour, all cores", colour, 0.1, "budget 0.1 s", 1.0)
row("DisplayImage grey, all cores", grey, 0.1, "budget 0.1 s", 1.0)
row("Save as FITS -32", ours("BM_save_bitpix_minus32", "fits.json"), peer(writeto32),
    "astropy writeto", 1.0)
row("Save as FITS 16 (coercion included)", ours("BM_save_bitpix16", "fits.json"), peer(save16_scaled),
    "astropy scale + writeto", 1.0)
row("Save as FITS 16 vs a plain int16 write", ours("BM_save_bitpix16", "fits.json"), peer(writeto16),
    "astropy writeto int16", 1.5)
os.remove(f32)
os.rmdir(tmp)

print(f"Machine: {os.cpu_count()} CPUs, load average {os.getloadavg()[0]:.1f} at the end of the run")
print()
print("| Figure | ours (ms) | peer (ms) | peer | ratio | budget | met |")
print("|---|---|---|---|---|---|---|")
for r in rows:
    print("| " + " | ".join(r) + " |")
