// Sprites: the shared unit quad (corners -1..1) drawn once per sprite
// instance. Each instance brings its centre, two axes (half the image's
// right edge and half its up edge, turned and sized in window space, where
// the window is 2 wide and 2 high), the texture rectangle of its frame and
// its tint. A sprite of size (1, 1) at (0, 0), unturned, covers the middle
// half of the window each way. spritePosition and spriteSize move and scale
// the whole pass (the plugin sets (0, 0) and (1, 1)).
#version 330 core

layout(location = 0) in vec2 corner;
layout(location = 1) in vec2 texture_coordinate;
layout(location = 2) in vec2 instanceCentre;
layout(location = 3) in vec4 instanceAxes;
layout(location = 4) in vec4 instanceFrame;
layout(location = 5) in vec4 instanceTint;

uniform vec2 spritePosition;
uniform vec2 spriteSize;
uniform sampler2D image;

out vec2 image_coordinate;
// Where samples may fall: half a texel inside the frame, so that filtering
// never reads the next frame of a sheet (for the whole image this is what
// clamping to its edges does anyway).
flat out vec4 sample_limits;
flat out vec4 tint;

void main()
{
    vec2 place = instanceCentre + corner.x * instanceAxes.xy + corner.y * instanceAxes.zw;
    gl_Position = vec4(spritePosition + place * spriteSize, 0.0, 1.0);
    image_coordinate = mix(instanceFrame.xy, instanceFrame.zw, texture_coordinate);
    vec2 half_texel = 0.5 / vec2(textureSize(image, 0));
    vec2 low = instanceFrame.xy + half_texel;
    // A frame under a texel wide: its first texel's middle.
    sample_limits = vec4(low, max(instanceFrame.zw - half_texel, low));
    tint = instanceTint;
}
