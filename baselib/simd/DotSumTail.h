#ifndef BASELIB_SIMD_DOTSUMTAIL_H
#define BASELIB_SIMD_DOTSUMTAIL_H

// The end of the generic processor's long dot products, shared by the array
// and the matrix kernels so that both keep the same bits: the tail of at
// most seven products from j on goes in from the highest product down,
// product j + m to partial sum (2 - m) mod 4, and the four partial sums
// combine as ((s3 + s2) + s1) + s0. Each product is rounded to single
// before it is added.

inline double DotSumTail(double s0, double s1, double s2, double s3, const float* a, const float* b, int j,
                         int count) {
    auto product = [a, b](int k) -> double {
        const float p = a[k] * b[k];
        return p;
    };
    switch (count - j) {
        case 7:
            s0 += product(j + 6);
            [[fallthrough]];
        case 6:
            s1 += product(j + 5);
            [[fallthrough]];
        case 5:
            s2 += product(j + 4);
            [[fallthrough]];
        case 4:
            s3 += product(j + 3);
            [[fallthrough]];
        case 3:
            s0 += product(j + 2);
            [[fallthrough]];
        case 2:
            s1 += product(j + 1);
            [[fallthrough]];
        case 1:
            s2 += product(j);
            break;
        default:
            break;
    }
    return ((s3 + s2) + s1) + s0;
}

#endif
