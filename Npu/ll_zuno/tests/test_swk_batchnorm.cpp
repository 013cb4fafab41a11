// Tests of the batch normalisation that the float adapter computes itself, bit for bit.
#include "swk_float.h"
#include "swk_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace SwkTest;

// Fixture holding one record that is read both as General and as Bn_sw_info, plus a Tensors pool
// for its buffers. The recording library's state is reset before and after each test, so a check
// that lkl_last_call.calls is 0 sees only that test's own calls.
class SwkBatchNorm : public ::testing::Test {
  protected:
    void SetUp() override
    {
        lkl_reset();
        // Zeroing the whole union leaves every tensor that a test never makes with a null start
        // and zero dimensions.
        std::memset(&rec, 0, sizeof rec);
    }
    void TearDown() override { lkl_reset(); }

    // Begin zeroes the record again, so it must run before a test sets any batch-normalisation
    // field; calling it afterwards would wipe them.
    void Begin(NodeType kind)
    {
        std::memset(&rec, 0, sizeof rec);
        rec.general.type = kind;
        rec.general.input = t.Make();
        rec.general.output = t.Make();
    }

    // The test sets the input and output through general and the four per-channel operands through
    // bn on the same object, and the adapter receives that one record.
    union {
        General general;
        Bn_sw_info bn;
    } rec;
    Tensors t;
};

void StoreFloats(const Tensor_info& t, const std::vector<float>& values)
{
    // Copies values.size() floats to the tensor's start with no bounds check, so the tensor's
    // buffer must already hold that many.
    std::memcpy(t.mem.start_offset, values.data(), values.size() * sizeof(float));
}

// Reference batch normalisation of one element: one rounding for the product and the sum.
float ReferenceBn(float x, float bias, float scale, float mean, float var)
{
    // The quotient is rounded to float first, then the multiply-add rounds once through fma. The
    // epsilon is the same bit pattern the adapter uses. Comparing bits then requires the adapter
    // to keep this exact order of operations.
    return std::fma(scale, (x - mean) / std::sqrt(var + BitsFloat(0x3727C5ACu)), bias);
}

TEST_F(SwkBatchNorm, BatchNormalisationAppliesChannelParametersToChannelInnermostData)
{
    Begin(LL_SW_BATCHNORM);
    Tensor_info& in = rec.general.input;
    // 1 x 2 x 2 x 3 gives 12 elements with the 3 channels innermost, so element i uses channel i %
    // 3; element 7, for example, uses channel 1.
    in.dim.tensor_b = 1;
    in.dim.tensor_h = 2;
    in.dim.tensor_w = 2;
    in.dim.tensor_c = 3;
    rec.bn.bias = t.Make();
    rec.bn.scale = t.Make();
    rec.bn.mean = t.Make();
    rec.bn.var = t.Make();
    StoreFloats(rec.bn.bias, {0.5f, -1.0f, 2.0f});
    StoreFloats(rec.bn.scale, {2.0f, 0.5f, -1.5f});
    StoreFloats(rec.bn.mean, {1.0f, -2.0f, 0.25f});
    // Channel 1's variance of 0 leaves the epsilon as the only term under the square root, which
    // the last check below pins down.
    StoreFloats(rec.bn.var, {4.0f, 0.0f, 9.0f});
    std::vector<float> x(12);
    for (size_t i = 0; i < x.size(); ++i) {
        // Inputs run from -3.0 in steps of 0.75 up to 5.25 at i = 11.
        x[i] = static_cast<float>(i) * 0.75f - 3.0f;
    }
    StoreFloats(in, x);
    // The output's own dimensions and strides are ignored: it receives exactly n elements.
    rec.general.output.dim = Tensor_dim_info{99, 99, 99, 99, 99};
    float* y = reinterpret_cast<float*>(rec.general.output.mem.start_offset);
    // A sentinel one past the 12th element: if the adapter sized its output from the 99s, it would
    // overwrite this value.
    y[12] = 42.0f;
    const float* bias = reinterpret_cast<const float*>(rec.bn.bias.mem.start_offset);
    const float* scale = reinterpret_cast<const float*>(rec.bn.scale.mem.start_offset);
    const float* mean = reinterpret_cast<const float*>(rec.bn.mean.mem.start_offset);
    const float* var = reinterpret_cast<const float*>(rec.bn.var.mem.start_offset);

    ll_sw_forward_bn(&rec);

    // No recorded call shows the adapter did the arithmetic itself rather than through the layer
    // kernel library.
    EXPECT_EQ(lkl_last_call.calls, 0u) << "batch normalisation runs inline";
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const size_t j = i % 3;
        EXPECT_EQ(FloatBits(y[i]), FloatBits(ReferenceBn(x[i], bias[j], scale[j], mean[j], var[j])));
    }
    EXPECT_EQ(y[12], 42.0f);
    // Channel 1 has variance 0, so its divisor is exactly the square root of the epsilon.
    EXPECT_EQ(FloatBits(y[1]), FloatBits(std::fma(0.5f, (x[1] + 2.0f) / std::sqrt(1e-5f), -1.0f)));
}

TEST_F(SwkBatchNorm, BatchNormalisationFusesTheMultiplyAdd)
{
    // Values where a separately rounded product and sum differ from the fused result.
    Begin(LL_SW_BATCHNORM);
    rec.general.input.dim = Tensor_dim_info{1, 1, 1, 1, 1};
    rec.bn.bias = t.Make();
    rec.bn.scale = t.Make();
    rec.bn.mean = t.Make();
    rec.bn.var = t.Make();
    // x and scale are both 1 + 2^-12. If the divisor comes out as 1, the exact product is 1 +
    // 2^-11 + 2^-24. Rounding that to float drops the 2^-24 term on a tie to even, so the unfused
    // result is 2^-11, while fma gives 2^-11 + 2^-24.
    const float x = 1.0f + 0x1p-12f;
    const float scale = 1.0f + 0x1p-12f;
    const float bias = -1.0f;
    StoreFloats(rec.bn.bias, {bias});
    StoreFloats(rec.bn.scale, {scale});
    StoreFloats(rec.bn.mean, {0.0f});
    StoreFloats(rec.bn.var, {1.0f - 1e-5f});
    StoreFloats(rec.general.input, {x});
    const float divisor = std::sqrt(1.0f - 1e-5f + 1e-5f);
    const float normalised = x / divisor;
    // volatile forces the product to be stored as a float before the addition, so the compiler
    // cannot contract these two lines into an fma itself.
    volatile float product = scale * normalised;
    const float unfused = product + bias;
    const float fused = std::fma(scale, normalised, bias);
    // If the chosen values ever stopped telling the two paths apart, the final check would pass
    // either way, so the test stops here instead.
    ASSERT_NE(FloatBits(fused), FloatBits(unfused)) << "the chosen values must tell the two apart";

    ll_sw_forward_bn(&rec);

    const float* y = reinterpret_cast<const float*>(rec.general.output.mem.start_offset);
    EXPECT_EQ(FloatBits(y[0]), FloatBits(fused));
}

TEST_F(SwkBatchNorm, BatchNormalisationWithoutElementsWritesNothing)
{
    Begin(LL_SW_BATCHNORM);
    // A zero among the four dimensions makes the element count 0, even though the other dimensions
    // are 4.
    rec.general.input.dim = Tensor_dim_info{4, 4, 0, 1, 0};
    // The parameter tensors exist but hold no data, since with no elements none of them should be
    // read.
    rec.bn.bias = t.Make();
    rec.bn.scale = t.Make();
    rec.bn.mean = t.Make();
    rec.bn.var = t.Make();
    rec.general.output.mem.start_offset[0] = 0x77;
    ll_sw_forward_bn(&rec);
    EXPECT_EQ(rec.general.output.mem.start_offset[0], 0x77);
}

// Float data at a byte address: the descriptors promise no alignment.
void StoreFloatsAt(uint8_t* bytes, const std::vector<float>& values)
{
    std::memcpy(bytes, values.data(), values.size() * sizeof(float));
}

// Reads the index-th float through memcpy, which works at any byte address where a float
// dereference would need alignment.
float LoadFloatAt(const uint8_t* bytes, size_t index)
{
    float value;
    std::memcpy(&value, bytes + index * sizeof value, sizeof value);
    return value;
}

TEST_F(SwkBatchNorm, BatchNormalisationReadsAndWritesTensorsAtOddAddresses)
{
    Begin(LL_SW_BATCHNORM);
    // 2 x 3 x 2 x 1 gives the 12 elements written below, with 2 channels, so element i uses
    // channel i % 2.
    rec.general.input.dim = Tensor_dim_info{2, 3, 2, 1, 12};  // h, w, c, b
    Tensor_info* tensors[] = {&rec.general.input, &rec.general.output, &rec.bn.bias,
                              &rec.bn.scale,      &rec.bn.mean,        &rec.bn.var};
    // misalignment % 3 + 1 steps 1 to 2, 2 to 3 and 3 to 1, so the six tensors are shifted by 1,
    // 2, 3, 1, 2 and 3 bytes in turn.
    size_t misalignment = 1;
    for (Tensor_info* tensor : tensors) {
        // Begin already made the input and output. Only the four parameter tensors are made here,
        // and each is made before its start is moved.
        if (tensor != &rec.general.input && tensor != &rec.general.output) {
            *tensor = t.Make();
        }
        tensor->mem.start_offset += misalignment;
        misalignment = misalignment % 3 + 1;
    }
    const std::vector<float> bias = {0.5f, -1.0f};
    const std::vector<float> scale = {2.0f, 0.5f};
    const std::vector<float> mean = {1.0f, -2.0f};
    const std::vector<float> var = {4.0f, 0.25f};
    std::vector<float> x(12);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = static_cast<float>(i) * 0.5f - 2.0f;
    }
    StoreFloatsAt(rec.general.input.mem.start_offset, x);
    StoreFloatsAt(rec.bn.bias.mem.start_offset, bias);
    StoreFloatsAt(rec.bn.scale.mem.start_offset, scale);
    StoreFloatsAt(rec.bn.mean.mem.start_offset, mean);
    StoreFloatsAt(rec.bn.var.mem.start_offset, var);

    ll_sw_forward_bn(&rec);

    for (size_t i = 0; i < x.size(); ++i) {
        SCOPED_TRACE(i);
        const size_t j = i % 2;
        EXPECT_EQ(FloatBits(LoadFloatAt(rec.general.output.mem.start_offset, i)),
                  FloatBits(ReferenceBn(x[i], bias[j], scale[j], mean[j], var[j])));
    }
}

using SwkBatchNormDeathTest = SwkBatchNorm;

TEST_F(SwkBatchNormDeathTest, BatchNormalisationAssertsOnAnElementCountBeyondTheAddressSpace)
{
    Begin(LL_SW_BATCHNORM);
    // 2^64 elements: the product of the four dimensions overflows even a 64-bit size_t.
    rec.general.input.dim = Tensor_dim_info{65536, 65536, 65536, 65536, 0};
    // EXPECT_DEATH runs the call in a child process and matches its standard error against this
    // pattern, so the assertion text in float_element_count must stay as written.
    EXPECT_DEATH(
        ll_sw_forward_bn(&rec),
        "float_element_count: Assertion `count <= SIZE_MAX / sizeof\\(float\\) / factors\\[k\\]' failed");
}

}  // namespace
